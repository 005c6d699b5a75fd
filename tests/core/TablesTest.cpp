/*
 * Loads semicolon-separated lines into the range and link tables and compares the rows with the
 * expected texts. A test packs its texts into a list, hands that to a Directory and reads the rows
 * back as plain strings, which can be compared and printed. Both tables give each line its own
 * row, even a malformed one, so row numbers match line numbers until the capacity is reached. One
 * test works directly on the column type that stores the texts.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"

namespace directory {
namespace {

// The loaders find their list by position, ranges at 0 and links at 1, so the order of these two
// calls matters.
StringList lists(const std::string& ranges, const std::string& links) {
    StringList list;
    list.add(0, ranges);
    list.add(1, links);
    return list;
}

// Owns its texts, so a row read before a reload does not change with the table. Fields left out of
// an initialiser are empty, which makes {} the expected row for a line that yields nothing.
struct RangeRow {
    std::string DefCode, NumFrom, NumTo, Opsos, Region, RegDate;
    friend bool operator==(const RangeRow&, const RangeRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const RangeRow& r) {
        return os << '[' << r.DefCode << '|' << r.NumFrom << '|' << r.NumTo << '|' << r.Opsos << '|'
                  << r.Region << '|' << r.RegDate << ']';
    }
};

RangeRow Row(const Directory& d, int i) {
    const RangeTable& t = d.ranges();
    return {std::string(t.DefCode[i].view()), std::string(t.NumFrom[i].view()),
            std::string(t.NumTo[i].view()),   std::string(t.Opsos[i].view()),
            std::string(t.Region[i].view()),  std::string(t.RegDate[i].view())};
}

struct RangeCase {
    const char* name;
    std::string line;
    RangeRow row;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c) {
    return os << c.name;
}

class RangeLine : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeLine, Loads) {
    Directory d;
    // The line break makes the blank case a line of its own; an entirely empty text would give no
    // row at all.
    d.LoadRanges(lists(GetParam().line + "\r\n", ""));
    ASSERT_EQ(d.rangeCount(), 1);
    EXPECT_EQ(Row(d, 0), GetParam().row);
}

// Exactly as long as the longest operator or region name that is kept, so anything appended to it
// must be cut off.
const std::string k100(100, 'x');

// A number is the code followed by seven digits: 953 and 8300000 give 9538300000. When a number
// field does not fit, the code alone is left, so "000001" gives "901". Later fields depend on the
// earlier ones being well formed, which is why an eight-digit start also empties the operator. The
// date takes the rest of the line, cut to ten characters: "1;2" stays whole, while
// "01.02.2003;x;y" loses its tail.
INSTANTIATE_TEST_SUITE_P(
    LoadRanges, RangeLine,
    testing::Values(
        RangeCase{"WellFormed",
                  "953;8300000;8569999;ZAO \"E\";Kray;08.10.2010",
                  {"953", "9538300000", "9538569999", "ZAO \"E\"", "Kray", "08.10.2010"}},
        RangeCase{"LeadingZerosKept",
                  "901;0000000;0009999;Op;Reg;01.01.1980",
                  {"901", "9010000000", "9010009999", "Op", "Reg", "01.01.1980"}},
        RangeCase{"CodeNotNineStoredUnchanged",
                  "123;0000000;0000001;Op;Reg;D",
                  {"123", "1230000000", "1230000001", "Op", "Reg", "D"}},
        RangeCase{"BlankLine", "", {}},
        RangeCase{"BlankBeforeCode", " 953;8300000;8569999;Op;Reg;D", {}},
        // A blank where the separator belongs: the region pattern needs a ";" after it.
        RangeCase{"FiveFields",
                  "901;9670000;9679999;ZAO \"D\" Pskov;07.12.2010",
                  {"901", "9019670000", "9019679999", "ZAO \"D\" Pskov", "", ""}},
        RangeCase{"EmptyRegion",
                  "901;0000000;0000001;Op;;D",
                  {"901", "9010000000", "9010000001", "Op", "", ""}},
        RangeCase{"EmptyOperatorRunsOn",
                  "901;0000000;0000001;;Reg;D",
                  {"901", "9010000000", "9010000001", ";Reg", "", ""}},
        RangeCase{"TrailingSeparator",
                  "901;0000000;0000001;Op;Reg;",
                  {"901", "9010000000", "9010000001", "Op", "Reg", ""}},
        RangeCase{"SevenFieldsDateCut",
                  "901;0000000;0000001;Op;Reg;01.02.2003;x;y",
                  {"901", "9010000000", "9010000001", "Op", "Reg", "01.02.2003"}},
        RangeCase{"ExtraFieldKeptInDate",
                  "901;0000000;0000001;Op;Reg;1;2",
                  {"901", "9010000000", "9010000001", "Op", "Reg", "1;2"}},
        RangeCase{"BlanksAndTabsTrimmed",
                  "901;0000000;0000001; \tOp \t; Reg\t;\t1.1 ",
                  {"901", "9010000000", "9010000001", "Op", "Reg", "1.1"}},
        RangeCase{"LongNamesCut",
                  "901;0000000;0000001;" + k100 + "yz;" + k100 + "z;D",
                  {"901", "9010000000", "9010000001", k100, k100, "D"}},
        RangeCase{"EightDigitFrom", "901;00000000;0000001;Op;Reg;D", {"901", "901", "901"}},
        RangeCase{"BadTo", "901;0000000;000001;Op;Reg;D", {"901", "9010000000", "901"}},
        RangeCase{"FourDigitCode", "9011;0000000;0000001;Op;Reg;D", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRanges, EveryLineIsARowInListOrder) {
    Directory d;
    // Three lines: junk, a good one and a blank one. The bad lines keep their places as empty
    // rows, so the good line is row 1.
    d.LoadRanges(lists("junk\r\n901;0000000;0000001;A;B;C\r\n\r\n", ""));
    EXPECT_EQ(d.rangeCount(), 3);
    EXPECT_EQ(Row(d, 0), RangeRow{});
    EXPECT_EQ(Row(d, 1).Opsos, "A");
    EXPECT_EQ(Row(d, 2), RangeRow{});
    EXPECT_EQ(d.linkCount(), 0) << "the link count is left alone";
}

TEST(LoadRanges, ReloadSetsEachRowAlone) {
    // Rows holding the same texts must not share them: changing one leaves the other.
    Directory d;
    const std::string same = "901;0000002;0000003;Op;Reg;D\r\n";
    d.LoadRanges(lists("901;0000000;0000001;Op;Reg;D\r\n" + same + same, ""));
    // The last line now stops after its third field. With no separator behind it the end number
    // falls back to "901", and the operator, region and date of the first load must be cleared,
    // while row 1 keeps them.
    d.LoadRanges(lists("901;0000000;0000001;New;Reg;D\r\n" + same + "901;0000002;0000003\r\n", ""));
    EXPECT_EQ(Row(d, 0), (RangeRow{"901", "9010000000", "9010000001", "New", "Reg", "D"}));
    EXPECT_EQ(Row(d, 1), (RangeRow{"901", "9010000002", "9010000003", "Op", "Reg", "D"}));
    EXPECT_EQ(Row(d, 2), (RangeRow{"901", "9010000002", "901", "", "", ""}));
}

TEST(TextColumn, ReadsLikeFixedTextAndKeepsNoTextForever) {
    // Three rows of at most four characters. "abcdef" is cut to "abcd" before it is stored, which
    // is why both rows can share one text.
    TextColumn<4, 3> column;
    EXPECT_TRUE(column[0].empty());
    column.assign(0, "abcdef");
    column.assign(1, "abcd");
    EXPECT_EQ(column[0].view(), "abcd");
    EXPECT_EQ(column.textCount(), 1u) << "one text for both rows";
    // Many different texts through the same rows: what no row shows any more goes.
    for (int i = 0; i < 1000; ++i) {
        // Even numbers go to row 0 and odd ones to row 1, so the rows end with 998 and 999.
        column.assign(static_cast<std::size_t>(i % 2), std::to_string(i));
    }
    EXPECT_EQ(column[0].view(), "998");
    EXPECT_EQ(column[1].view(), "999");
    EXPECT_TRUE(column[2].empty());
    // The bound leaves room for a few texts that no row shows any more, but not for the thousand
    // that passed through.
    EXPECT_LE(column.textCount(), 7u);
}

TEST(LoadRanges, MissingOrEmptyListLeavesTheCountAtZero) {
    Directory d;
    d.LoadRanges(StringList{});
    EXPECT_EQ(d.rangeCount(), 0);
    // Here the list exists but its text has no lines, whereas the call above finds no list at all.
    d.LoadRanges(lists("", ""));
    EXPECT_EQ(d.rangeCount(), 0);
}

TEST(LoadRanges, ListsOverCapacityFillTheTableAndNoMore) {
    std::string text;
    for (int i = 0; i < kRangeCapacity + 25; ++i) {
        text += "901;" + std::to_string(1000000 + i) + ";" + std::to_string(1000000 + i) +
                ";Op;Reg;D\r\n";
    }
    Directory d;
    d.LoadRanges(lists(text, ""));
    EXPECT_EQ(d.rangeCount(), kRangeCapacity);
    // Line i carries the number 1000000 + i, so this shows that the first 4000 lines are kept and
    // the 25 beyond them are dropped.
    EXPECT_EQ(Row(d, kRangeCapacity - 1).NumFrom, "901" + std::to_string(1000000 + 3999));
}

struct LinkRow {
    std::string LinkName, Link1, Link2, LogoIndex;
    friend bool operator==(const LinkRow&, const LinkRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const LinkRow& r) {
        return os << '[' << r.LinkName << '|' << r.Link1 << '|' << r.Link2 << '|' << r.LogoIndex
                  << ']';
    }
};

TEST(LoadLinks, TakesFourFieldsByTheOnePattern) {
    // One pattern covers the whole line, so "a;b;c" with its missing third separator leaves all
    // four fields empty, unlike a range line, which keeps its good beginning. Empty fields are
    // fine when the separators are there. The last field takes the rest of the line, cut to five
    // characters; names are cut to 100 and links to 75.
    const struct {
        std::string line;
        LinkRow row;
    } cases[] = {
        {"Op Reg;http://a/;http://b/;10", {"Op Reg", "http://a/", "http://b/", "10"}},
        {"Op Reg;;;", {"Op Reg"}},
        {"", {}},
        {"a;b;c", {}},
        {"k;a;b;1;2;3", {"k", "a", "b", "1;2;3"}},
        {"k;a;b;123456", {"k", "a", "b", "12345"}},
        {" Op Reg \t; a ;\tb; 7 ", {"Op Reg", "a", "b", "7"}},
        {k100 + "ab;" + std::string(80, 'u') + ";;", {k100, std::string(75, 'u')}},
    };
    std::string text;
    // All cases are loaded as one text, so case i must end up in row i, the blank and malformed
    // ones included.
    for (const auto& c : cases) {
        text += c.line + "\r\n";
    }
    Directory d;
    d.LoadLinks(lists("", text));
    ASSERT_EQ(d.linkCount(), static_cast<int>(std::size(cases)));
    const LinkTable& t = d.links();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const LinkRow got{std::string(t.LinkName[i].view()), std::string(t.Link1[i].view()),
                          std::string(t.Link2[i].view()), std::string(t.LogoIndex[i].view())};
        EXPECT_EQ(got, cases[i].row) << cases[i].line;
    }
}

TEST(LoadLinks, MissingListAndCapacity) {
    Directory d;
    StringList onlyRanges;
    // Only position 0 is filled, so the loader finds no link list and must not read the ranges in
    // its place.
    onlyRanges.add(0, "901;0000000;0000001;A;B;C");
    d.LoadLinks(onlyRanges);
    EXPECT_EQ(d.linkCount(), 0);

    std::string text;
    for (int i = 0; i < kLinkCapacity + 1; ++i) {
        text += "k" + std::to_string(i) + ";;;\n";
    }
    d.LoadLinks(lists("", text));
    EXPECT_EQ(d.linkCount(), kLinkCapacity);
    // The names count from k0, so k499 in the last row means that the surplus line k500 was
    // dropped.
    EXPECT_EQ(d.links().LinkName[kLinkCapacity - 1].view(), "k499");
}

}  // namespace
}  // namespace directory
