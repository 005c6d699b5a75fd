/*
 * Sorts codes into kinds by numeric range and gives each kind its name.
 */
#include "Kinds.h"

namespace plan {

Kind kindOfCode(int code) {
    if (code >= 900) {
        return Kind::Mobile;
    }
    if (code == 800) {
        return Kind::Freephone;
    }
    // 800 has already returned, so this takes 801 to 809; 810 is Geographic.
    if (code > 800 && code < 810) {
        return Kind::NonGeographic;
    }
    return Kind::Geographic;
}

std::string_view kindName(Kind kind) {
    switch (kind) {
        case Kind::Geographic:
            return "geographic";
        case Kind::Mobile:
            return "mobile";
        case Kind::Freephone:
            return "freephone";
        case Kind::NonGeographic:
            return "non-geographic";
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

}  // namespace plan
