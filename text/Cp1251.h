#pragma once

#include <string>
#include <string_view>

namespace text {

// The directory keeps its text in the single-byte Cyrillic code page of its lists;
// everything outside (the window, the tool, the registry files) speaks Unicode. These convert
// at that edge.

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

// The upper-case partner of a Windows-1251 letter, or the byte itself.
unsigned char cp1251ToUpper(unsigned char byte);
unsigned char cp1251ToLower(unsigned char byte);
bool cp1251IsLetter(unsigned char byte);

}  // namespace text
