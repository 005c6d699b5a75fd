/*
 * Checks the CP1251 conversions, letter case functions and character tables, the last against
 * tables PCRE2 builds itself.
 */
#include "Cp1251.h"

// Has to precede pcre2.h, which uses it to map the unsuffixed names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <clocale>
#include <cstring>

#include <gtest/gtest.h>

#include "CharTables.h"

namespace directory {
namespace {

using namespace text;

TEST(Cp1251, RoundTripsEveryByteThroughUtf8) {
    std::string all;
    // The range includes 0x98, which Windows-1251 leaves undefined, so even that byte must survive
    // the trip.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(cp1251FromUtf8(utf8FromCp1251(all)), all);
}

TEST(Cp1251, ConvertsRussianAndMarksWhatItCannotHold) {
    EXPECT_EQ(cp1251FromUtf8("Ёжик №5"), "\xA8\xE6\xE8\xEA \xB9\x35");
    EXPECT_EQ(utf8FromCp1251("\xCC\xF2\xF1"), "Мтс");
    // A character outside the code page, a four-byte emoji, and broken UTF-8 bytes.
    EXPECT_EQ(cp1251FromUtf8("a\xE4\xB8\xAD"
                             "b\xF0\x9F\x98\x80"
                             "c\xFF\xC3"
                             "d"),
              "a?b?c??d");
    EXPECT_EQ(cp1251FromUtf8("\xED\xA0\x80"), "???") << "a UTF-16 surrogate is not a character";
    EXPECT_EQ(cp1251FromUtf8("\xC0\xAF"), "??") << "overlong forms are refused";
}

TEST(Cp1251, CasePairsCoverEveryLetterOfTheCodePage) {
    const struct {
        unsigned char upper, lower;
    } pairs[] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8},
                 {0x80, 0x90}, {0x81, 0x83}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                 {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}, {0x8F, 0x9F}};
    for (const auto& p : pairs) {
        EXPECT_EQ(cp1251ToLower(p.upper), p.lower) << int{p.upper};
        EXPECT_EQ(cp1251ToUpper(p.lower), p.upper) << int{p.lower};
    }
    int letters = 0;
    for (int b = 0; b < 256; ++b) {
        letters += cp1251IsLetter(static_cast<unsigned char>(b)) ? 1 : 0;
    }
    // 52 ASCII letters, 64 from 0xC0 to 0xFF, the pair 0xA8 and 0xB8, and 14 further pairs make
    // 146.
    EXPECT_EQ(letters, 52 + 64 + 2 + 28);
}

// Our tables follow the engine's own layout: for the ASCII half they must equal what the
// engine builds for the C locale, byte for byte.
TEST(CharTables, MatchTheEngineLayoutForAscii) {
    // pcre2_maketables reads the current locale, so this must come first.
    std::setlocale(LC_CTYPE, "C");
    const unsigned char* engine = pcre2_maketables(nullptr);
    ASSERT_NE(engine, nullptr);
    const auto& ours = cp1251CharTables();
    const auto at = [](std::size_t offset, int c) { return offset + static_cast<std::size_t>(c); };
    for (int c = 0; c < 128; ++c) {
        // The tables lie end to end: lower case at 0, flipped case at 256, ten 32-byte class
        // bitmaps at 512, and character types at 512 + 320 = 832.
        EXPECT_EQ(ours[at(0, c)], engine[at(0, c)]) << "lower " << c;
        EXPECT_EQ(ours[at(256, c)], engine[at(256, c)]) << "flip " << c;
        EXPECT_EQ(ours[at(832, c)], engine[at(832, c)]) << "type " << c;
    }
    for (std::size_t bitmap = 0; bitmap < 10; ++bitmap) {
        // A bitmap has one bit per character, so its first 16 bytes cover codes 0 to 127.
        for (std::size_t byte = 0; byte < 16; ++byte) {
            const std::size_t i = 512 + bitmap * 32 + byte;
            EXPECT_EQ(ours[i], engine[i]) << "class bitmap " << bitmap << " byte " << byte;
        }
    }
    // Freed with the same null context it was allocated with.
    pcre2_maketables_free(nullptr, engine);
}

}  // namespace
}  // namespace directory
