#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace text {

namespace {

// Character by character, from `i` to the end or to the first boundary at or past `end`.
bool charactersValid(std::string_view text, std::size_t& i, std::size_t end) {
    while (i < end) {
        char32_t cp = 0;
        const std::size_t len = utf8Char(text.substr(i), cp);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

// Eight bytes at a time while the text is ASCII and two-byte characters (all of Cyrillic),
// which is nearly all a registry holds: each two-byte lead must be followed by a continuation
// byte and each continuation preceded by a lead, which shifted masks of the eight bytes
// tell at once. Longer characters and faults go character by character.
bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    std::uint64_t carry = 0;  // the last word ended in a lead byte
    while (i + 8 <= n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, 8);
        const std::uint64_t high = w & kHigh;
        if (high == 0 && carry == 0) {
            i += 8;
            continue;
        }
        const std::uint64_t bit6 = (w << 1) & kHigh;
        const std::uint64_t bit5 = (w << 2) & kHigh;
        const std::uint64_t continuation = high & ~bit6;
        const std::uint64_t lead = high & bit6;
        const std::uint64_t lead2 = lead & ~bit5;
        // C0 and C1 would lead overlong forms: a two-byte lead needs one of bits 1 to 4.
        const std::uint64_t notOverlong =
            ((w & 0x1E1E1E1E1E1E1E1Eull) + 0x7E7E7E7E7E7E7E7Eull) & kHigh;
        if ((lead & bit5) == 0 && (lead2 & ~notOverlong) == 0 &&
            ((lead2 << 8) | carry) == continuation) {
            carry = lead2 >> 56;
            i += 8;
            continue;
        }
        if (carry != 0) {
            --i;  // back to the lead the last word ended in
            carry = 0;
        }
        if (!charactersValid(text, i, i + 8)) {
            return false;
        }
    }
    if (carry != 0) {
        --i;
    }
    return charactersValid(text, i, n);
}

std::string repairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = utf8Char(text.substr(i), cp);
        if (len == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

}  // namespace text
