#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The length of the well-formed UTF-8 character at the start of `text` (not empty), with its
// code point; 0 when the bytes there are not one. Overlong forms, surrogates and code points
// past U+10FFFF are not well-formed.
inline std::size_t utf8Char(std::string_view text, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (len > text.size()) {
        return 0;
    }
    char32_t cp = lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    codePoint = cp;
    return len;
}

// Whether the whole text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// The text with each byte that is not part of a well-formed character replaced by U+FFFD.
std::string repairedUtf8(std::string_view text);

}  // namespace text
