// The lookup over the built-in directory, with arbitrary text as typed into the number edit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BuiltinLists.h"
#include "Directory.h"
#include "FuzzCheck.h"
#include "SearchCheck.h"

namespace {

directory::Directory& builtin() {
    static directory::Directory* dir = [] {
        auto* d = new directory::Directory;
        const directory::StringList lists = directory::builtinLists();
        d->LoadRanges(lists);
        d->LoadLinks(lists);
        return d;
    }();
    return *dir;
}

// The number text is made of the typed digits, in their order.
bool digitsTakenFrom(std::string_view number, std::string_view text) {
    std::size_t at = 0;
    for (const char c : number) {
        at = text.find(c, at);
        if (at == std::string_view::npos) {
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    require(builtin().rangeCount() > 0 && builtin().linkCount() > 0, "built-in lists load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    directory::Directory& dir = builtin();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Any number of the 9xx series, spelt from the input, against the plain scan: most texts
    // hold no number at all.
    if (size >= 9) {
        std::string number = "9";
        for (std::size_t i = 0; i < 9; ++i) {
            number.push_back(static_cast<char>('0' + data[i] % 10));
        }
        checkSearch(dir, dir.LookupNumber(number));
    }

    const directory::LookupResult r = dir.LookupNumber(text);
    const std::string& phone = r.Phone;
    using directory::Verdict;

    require(!r.LinkFound || r.Outcome == Verdict::Found, "only a found range has links");
    if (r.Outcome == Verdict::NoNumber) {
        require(phone.empty(), "no number leaves the number text empty");
    }
    if (r.Outcome != Verdict::Found && r.Outcome != Verdict::NotFound) {
        return 0;
    }
    require(phone.size() == 10 && phone[0] == '9' && isDigits(phone),
            "the number text is ten digits from a 9");
    require(digitsTakenFrom(phone, text), "the number text comes from the typed digits");
    checkSearch(dir, r);
    if (r.Outcome == Verdict::Found) {
        require(!r.Opsos.empty(), "every built-in range names its operator");
    }

    // The bare number gives the verdict of the text it came from.
    const directory::LookupResult again = dir.LookupNumber(phone);
    require(again == r, "the bare number looks up the same");
    return 0;
}
