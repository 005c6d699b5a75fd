/*
 * Checks how a text is cut into lines, how items are found, and that the line views stay valid
 * while any copy of the list exists.
 */
#include "StringList.h"

#include <gtest/gtest.h>

namespace directory {
namespace {

using Lines = std::vector<std::string_view>;

TEST(StringList, SplitsByTheLineRules) {
    // Only \r\n counts as one break, so "\n\r" makes two. A NUL ends the text; the explicit
    // lengths carry it into the string.
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {std::string("\0a", 2), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringList::splitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(StringList, ReachesItemsByPositionOnly) {
    StringList list;
    list.add(7, "x\r\ny\r\n");
    list.add(0, "z");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->Ident, 7);
    EXPECT_EQ(list.at(0)->lines, (Lines{"x", "y"}));
    EXPECT_EQ(list.at(1)->lines, (Lines{"z"}));
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
}

TEST(StringList, LinesLiveAsLongAsAnyCopyOfTheList) {
    StringList copy;
    {
        std::string text = "x\r\ny";
        StringList list;
        list.add(1, text);
        // Overwriting the text and then destroying the first list exposes views that point into
        // either.
        text.assign("zzzz");
        copy = list;
    }
    EXPECT_EQ(copy.at(0)->lines, (Lines{"x", "y"}));
}

}  // namespace
}  // namespace directory
