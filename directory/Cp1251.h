#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace directory {

// The directory keeps its text in the single-byte Cyrillic code page of its lists;
// everything outside (the window, the batch tool) speaks Unicode. These convert at that edge.

// The Unicode code point of one Windows-1251 byte.
char32_t cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte of a code point, or '?' where the code page has no such character.
char unicodeToCp1251(char32_t codePoint);

std::string utf8FromCp1251(std::string_view text);

// Bytes that are not well-formed UTF-8 become '?' one by one, like characters
// that the code page lacks, so no input line is ever lost or merged.
std::string cp1251FromUtf8(std::string_view text);
// The same into `out` (not `text` itself), whose storage is reused from call to call.
void cp1251FromUtf8(std::string_view text, std::string& out);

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

// The upper-case partner of a Windows-1251 letter, or the byte itself.
unsigned char cp1251ToUpper(unsigned char byte);
unsigned char cp1251ToLower(unsigned char byte);
bool cp1251IsLetter(unsigned char byte);

}  // namespace directory
