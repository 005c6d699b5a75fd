#pragma once

#include <string_view>

namespace plan {

// What a number is, told by its three-digit code alone: the numbering plan gives 9xx to
// mobile networks, 800 to free calls, the other 80x codes to services not tied to a place,
// and every other code to a region's fixed lines.
enum class Kind { Geographic, Mobile, Freephone, NonGeographic };

inline constexpr int kKindCount = 4;

// The kind of the number whose national number begins with this code (100 to 999).
Kind kindOfCode(int code);

// "geographic", "mobile", "freephone" or "non-geographic".
std::string_view kindName(Kind kind);

}  // namespace plan
