/*
 * Converts between Windows-1251 bytes and Unicode one character at a time, and builds the UTF-8
 * string conversions on top of that. The letters from 0xC0 on are found by arithmetic and the rest
 * of the upper half in one table that serves both directions, so a change there changes both. The
 * case functions read tables derived from the same mapping on the first call and shared from then
 * on.
 */
#include "Cp1251.h"

#include <algorithm>
#include <array>

#include "Utf8.h"

namespace text {
namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. 0x98 has no character of its own and
// maps to the C1 control of the same value, as the system converter does.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<bool, 256> letter{};
};

// Case pairs follow from the Unicode mapping itself, so no letter of the code page is missed.
CaseTables makeCaseTables() {
    CaseTables t;
    // Every byte starts as its own partner, so digits, signs and whatever is never paired come
    // back unchanged.
    for (int b = 0; b < 256; ++b) {
        t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
    }
    auto pair = [&t](int up, int low) {
        t.lower[up] = static_cast<unsigned char>(low);
        t.upper[low] = static_cast<unsigned char>(up);
        t.letter[up] = t.letter[low] = true;
    };
    for (int b = 'A'; b <= 'Z'; ++b) {
        pair(b, b + 32);
    }
    // Only capitals get a partner here; pair() fills in the small letter's side too. Byte 0xA8 is
    // U+0401, and its partner U+0451 is byte 0xB8. The counter is an int because an unsigned char
    // could never reach 0x100.
    for (int b = 0x80; b < 0x100; ++b) {
        const char32_t u = cp1251ToUnicode(static_cast<unsigned char>(b));
        char32_t partner = 0;
        if (u >= 0x0400 && u < 0x0410) {
            partner = u + 0x50;
        } else if (u >= 0x0410 && u < 0x0430) {
            partner = u + 0x20;
        } else if (u == 0x0490) {
            partner = 0x0491;
        }
        if (partner != 0) {
            // A partner the code page lacked would arrive as '?' and be paired with the letter, so
            // the ranges above must yield only small letters that have a byte.
            pair(b, static_cast<unsigned char>(unicodeToCp1251(partner)));
        }
    }
    return t;
}

const CaseTables& cases() {
    static const CaseTables tables = makeCaseTables();
    return tables;
}

}  // namespace

char32_t cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0);
    }
    return kHigh[byte - 0x80];
}

char unicodeToCp1251(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<char>(codePoint);
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        return static_cast<char>(0xC0 + (codePoint - 0x0410));
    }
    // This finds U+0098 as well, so byte 0x98 survives the round trip.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

std::string utf8FromCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const char32_t u = cp1251ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Nothing in the table lies above U+2122, so three bytes are the longest form: U+2116
            // becomes E2 84 96.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string cp1251FromUtf8(std::string_view text) {
    std::string out;
    cp1251FromUtf8(text, out);
    return out;
}

void cp1251FromUtf8(std::string_view text, std::string& out) {
    // Most texts are plain ASCII, the same in the code page: that part is copied as it is.
    const auto high =
        std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    // With no high byte this is the size of the text, and the loop below does not run.
    std::size_t i = static_cast<std::size_t>(high - text.begin());
    // Each output byte uses up at least one input byte, so this is room enough for the whole
    // result.
    out.reserve(text.size());
    out.assign(text.substr(0, i));
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t len = utf8Char(text.substr(i), cp);
        if (len == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(unicodeToCp1251(cp));
            i += len;
        }
    }
}

unsigned char cp1251ToUpper(unsigned char byte) {
    return cases().upper[byte];
}
unsigned char cp1251ToLower(unsigned char byte) {
    return cases().lower[byte];
}
bool cp1251IsLetter(unsigned char byte) {
    return cases().letter[byte];
}

}  // namespace text
