/*
 * Builds the character tables a matching engine needs for Windows-1251 text. Each of the 256 byte
 * values is first sorted into classes, using the shared code page functions for letters and case,
 * and the answers are then written to the case maps, the class bitmaps and the type bytes. The
 * result is built on first use and shared afterwards.
 */
#include "CharTables.h"

#include "Cp1251.h"

namespace directory {
namespace {

// Offsets and bits of the engine's table layout: lower-case map, case-flip map,
// ten class bitmaps of 32 bytes, and one type byte per character.
constexpr std::size_t kLowerOffset = 0;
constexpr std::size_t kFlipOffset = 256;
constexpr std::size_t kBitsOffset = 512;
constexpr std::size_t kTypesOffset = 832;

// Byte offsets inside the bitmap area, 32 apart because 256 characters take one bit each.
enum ClassBits : std::size_t {
    kSpace = 0,
    kXdigit = 32,
    kDigit = 64,
    kUpper = 96,
    kLower = 128,
    kWord = 160,
    kGraph = 192,
    kPrint = 224,
    kPunct = 256,
    kCntrl = 288,
};

// Separate bits that add up: a digit is also a word character, so '7' gets 0x08 + 0x10 = 0x18.
enum TypeBits : unsigned char {
    kTypeSpace = 0x01,
    kTypeLetter = 0x02,
    kTypeLowerLetter = 0x04,
    kTypeDigit = 0x08,
    kTypeWord = 0x10,
};

struct Classes {
    bool space, digit, xdigit, upper, lower, alpha, print, graph, cntrl;
};

Classes classify(int c) {
    const auto b = static_cast<unsigned char>(c);
    Classes k{};
    k.space = c == ' ' || (c >= '\t' && c <= '\r');
    k.digit = c >= '0' && c <= '9';
    k.xdigit = k.digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    k.alpha = text::cp1251IsLetter(b);
    // A letter counts as upper or lower only if case mapping changes it; one without a counterpart
    // is neither, yet still a letter.
    k.upper = k.alpha && text::cp1251ToLower(b) != b;
    k.lower = k.alpha && text::cp1251ToUpper(b) != b;
    // 0x98 has no character in Windows-1251, so it is classed with the controls and is not
    // printable.
    k.cntrl = c < 0x20 || c == 0x7F || c == 0x98;
    k.print = !k.cntrl;
    k.graph = k.print && c != ' ' && c != 0xA0;
    return k;
}

std::array<unsigned char, kCharTablesLength> build() {
    std::array<unsigned char, kCharTablesLength> t{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        const Classes k = classify(c);
        t[kLowerOffset + c] = text::cp1251ToLower(b);
        t[kFlipOffset + c] = k.lower ? text::cp1251ToUpper(b) : text::cp1251ToLower(b);
        const auto set = [&t, c](std::size_t cls) {
            // For '5', code 53, in the digit bitmap this sets bit 5 of byte 512 + 64 + 6 = 582.
            t[kBitsOffset + cls + c / 8] |= static_cast<unsigned char>(1u << (c & 7));
        };
        if (k.digit)
            set(kDigit);
        if (k.upper)
            set(kUpper);
        if (k.lower)
            set(kLower);
        if (k.alpha || k.digit || c == '_')
            set(kWord);
        if (k.space)
            set(kSpace);
        if (k.xdigit)
            set(kXdigit);
        if (k.graph)
            set(kGraph);
        if (k.print)
            set(kPrint);
        // The underscore lands here as well as among the word characters.
        if (k.graph && !k.alpha && !k.digit)
            set(kPunct);
        if (k.cntrl)
            set(kCntrl);
        unsigned char type = 0;
        if (k.space)
            type |= kTypeSpace;
        if (k.alpha)
            type |= kTypeLetter;
        if (k.lower)
            type |= kTypeLowerLetter;
        if (k.digit)
            type |= kTypeDigit;
        if (k.alpha || k.digit || c == '_')
            type |= kTypeWord;
        t[kTypesOffset + c] = type;
    }
    return t;
}

}  // namespace

const std::array<unsigned char, kCharTablesLength>& cp1251CharTables() {
    static const std::array<unsigned char, kCharTablesLength> tables = build();
    return tables;
}

}  // namespace directory
