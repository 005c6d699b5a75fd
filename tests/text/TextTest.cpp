#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LargeTable.h"
#include "TextPool.h"
#include "Utf8.h"

namespace {

// The plain rule: every character well-formed, one after the other.
bool plainIsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = text::utf8Char(text.substr(i), cp);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

TEST(Utf8, TheBlockAtATimeCheckAnswersAsCharacterByCharacter) {
    // Characters of every length, overlong forms, surrogates, code points past U+10FFFF, lone
    // continuation and lead bytes, strewn at every alignment among ASCII and Cyrillic.
    const std::string pieces[] = {
        "a",
        "п",
        "—",
        "\xF0\x9F\x98\x80",
        "\xC0\x80",
        "\xC1\xBF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\x80",
        "\xC3",
        "\xE0\x80\x80",
        "\xC2\xA0",
        "\xFF",
        "\xE0\xA0\x80",
        "\xEF\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xDF\xBF",
    };
    std::mt19937_64 random(2026);
    int valid = 0;
    for (int n = 0; n < 300000; ++n) {
        std::string text;
        for (int k = static_cast<int>(random() % 40); k > 0; --k) {
            const std::size_t c = random() % 100 < 70 ? random() % 2 : random() % std::size(pieces);
            text += pieces[c];
        }
        if (random() % 10 == 0 && !text.empty()) {
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        ASSERT_EQ(text::isUtf8(text), plainIsUtf8(text)) << testing::PrintToString(text);
        valid += plainIsUtf8(text);
    }
    EXPECT_GT(valid, 30000) << "the cases must hold valid texts too";
}

TEST(TextPool, KeepsEachTextOnceWhereItStaysThroughAMove) {
    text::TextPool pool;
    const std::string_view first = pool.keep("Москва");
    EXPECT_EQ(pool.keep(std::string("Моск") + "ва").data(), first.data());
    EXPECT_TRUE(pool.keep("").empty());
    // More than one block's worth, so that texts lie in several.
    std::vector<std::string_view> kept;
    for (int i = 0; i < 20000; ++i) {
        kept.push_back(pool.keep("text " + std::to_string(i)));
    }
    text::TextPool moved = std::move(pool);
    EXPECT_EQ(first, "Москва");
    EXPECT_EQ(kept[12345], "text 12345");
    EXPECT_EQ(moved.keep("text 12345").data(), kept[12345].data());
    EXPECT_EQ(moved.size(), 20001u);
}

// Growing from the heap onto pages of its own and on, the values stay as written, in copies
// and moves too.
TEST(LargeTable, KeepsItsValuesAsItGrowsIsCopiedMovedAndCut) {
    text::LargeTable<std::uint64_t> table;
    const std::size_t count = 3 * text::kLargeTable / sizeof(std::uint64_t) + 7;
    for (std::size_t i = 0; i < count; ++i) {
        table.push_back(i * 7919);
    }
    ASSERT_EQ(table.size(), count);
    const auto holdsItsValues = [](const text::LargeTable<std::uint64_t>& t, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (t[i] != i * 7919) {
                return false;
            }
        }
        return t.size() == n;
    };
    EXPECT_TRUE(holdsItsValues(table, count));
    const text::LargeTable<std::uint64_t> copy = table;
    text::LargeTable<std::uint64_t> moved = std::move(table);
    EXPECT_TRUE(holdsItsValues(copy, count));
    EXPECT_TRUE(holdsItsValues(moved, count));
    EXPECT_TRUE(table.empty());
    moved.truncate(10);
    moved.push_back(10 * 7919);
    EXPECT_TRUE(holdsItsValues(moved, 11));
}

}  // namespace
