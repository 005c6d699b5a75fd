#include "Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Which bytes of a block are what, one bit a byte: set from the byte's bit 7, 6 and 5, and
// whether it is above C1 (C0 and C1 would lead overlong forms). A byte's neighbour on the
// right is `kNext` bits up.
#if defined(__SSE2__)
struct Block {
    static constexpr std::size_t kSize = 16;
    static constexpr unsigned kNext = 1;
    static constexpr std::uint32_t kAll = 0xFFFF;
    std::uint32_t high, bit6, bit5, aboveC1;

    explicit Block(const unsigned char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_add_epi8(v, v);
        high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
        bit6 = static_cast<std::uint32_t>(_mm_movemask_epi8(v1));
        bit5 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_add_epi8(v1, v1)));
        // Signed, once the top bit is flipped: above 0x41 is above C1.
        aboveC1 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(
            _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))), _mm_set1_epi8(0x41))));
    }
};
#else
struct Block {
    static constexpr std::size_t kSize = 8;
    static constexpr unsigned kNext = 8;
    static constexpr std::uint64_t kAll = ~0ull;
    std::uint64_t high, bit6, bit5, aboveC1;

    explicit Block(const unsigned char* p) {
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        high = w & kHigh;
        bit6 = (w << 1) & kHigh;
        bit5 = (w << 2) & kHigh;
        // Above C1, for the leads that matter: one of bits 1 to 4 is set.
        aboveC1 = ((w & 0x1E1E1E1E1E1E1E1Eull) + 0x7E7E7E7E7E7E7E7Eull) & kHigh;
    }
};
#endif

}  // namespace

// A block at a time while the text is ASCII and two-byte characters (all of Cyrillic), which
// is nearly all a registry holds: each two-byte lead must be followed by a continuation byte
// and each continuation preceded by a lead, which the block's masks tell at once. Longer
// characters and faults go character by character.
bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr unsigned kLast = (Block::kSize - 1) * Block::kNext;
    std::size_t i = 0;
    decltype(Block::high) carry = 0;  // the last block ended in a lead byte
    while (i + Block::kSize <= n) {
        const Block b(p + i);
        if (b.high == 0 && carry == 0) {
            i += Block::kSize;
            continue;
        }
        const auto continuation = b.high & ~b.bit6;
        const auto lead = b.high & b.bit6;
        const auto lead2 = lead & ~b.bit5;
        if ((lead & b.bit5) == 0 && (lead2 & ~b.aboveC1) == 0 &&
            (((lead2 << Block::kNext) | carry) & Block::kAll) == continuation) {
            carry = lead2 >> kLast;
            i += Block::kSize;
            continue;
        }
        if (carry != 0) {
            --i;  // back to the lead the last block ended in
            carry = 0;
        }
        if (!charactersValid(text, i, i + Block::kSize)) {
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
