/*
 * Runs lookups on small hand-written lists to pin down how typed text leads to a verdict, a range
 * row and a link row. Each fixture test gets a fresh Directory with both lists loaded, while the
 * last two tests build their own. Whole results are compared with ==, so fields that should be
 * empty are checked as well.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"

namespace directory {

// googletest finds this through the argument's namespace, so it stands in directory, outside the
// unnamed namespace. Failures then show the verdict's name.
void PrintTo(const Verdict& v, std::ostream* os) {
    *os << verdictName(v);
}

void PrintTo(const LookupResult& r, std::ostream* os) {
    PrintTo(r.Outcome, os);
    *os << " " << r.Phone << " [" << r.Opsos << "|" << r.Region << "|" << r.RegDate
        << "] link=" << r.LinkFound << " [" << r.Link1 << "|" << r.Link2 << "|" << r.LogoIndex
        << "]";
}

namespace {

// Small lists that show the lookup's rules: an overlap with the later block first, a
// five-field line, a range without a link row, and a duplicated link key.
const char* const kRanges =
    "912;0100000;0199999;New;R1;07.12.2010\r\n"
    "912;0100000;0299999;Old;R2;01.01.1980\r\n"
    "912;3450000;3459999;Op A;Reg A;01.01.2001\r\n"
    "901;9670000;9679999;ZAO D Pskov;07.12.2010\r\n"
    "951;0000000;9999999;Nolink;Reg;02.02.2002\r\n";
const char* const kLinks =
    "New R1;;http://sms.new.example/;\r\n"
    "Op A Reg A;http://a.example/;http://sms.a.example/;4\r\n"
    "Op A Reg A;http://dup.example/;;9\r\n"
    "ZAO D Pskov ;http://d.example/;;9\r\n";

class Lookup : public testing::Test {
  protected:
    void SetUp() override {
        // The list is gone once SetUp returns, so the lookups in the tests run on what the
        // Directory holds by itself.
        StringList list;
        list.add(0, kRanges);
        list.add(1, kLinks);
        d.LoadRanges(list);
        d.LoadLinks(list);
    }
    Directory d;
};

// Runs of up to four blanks or dashes between digits are accepted, while the cases with five give
// NoNumber. The last match wins: "91111111119222222222" gives 9222222222. Matches are taken from
// the left, so "99123456789" gives 9912345678. A Credits answer carries no number even when the
// text holds one.
TEST_F(Lookup, ExtractsTheNumberFromWhatWasTyped) {
    const struct {
        std::string text;
        Verdict outcome;
        // The number text the answer carries: only Found and NotFound have one.
        std::string number;
    } cases[] = {
        {"", Verdict::NoNumber, ""},
        {"912345678", Verdict::NoNumber, ""},
        {"abc", Verdict::NoNumber, ""},
        {"+7 (912) 345-67-89", Verdict::NoNumber, ""},
        {"+7 912 345-67-89", Verdict::Found, "9123456789"},
        {"8 912 345 67 89", Verdict::Found, "9123456789"},
        {"89123456789", Verdict::Found, "9123456789"},
        {"+79123456789", Verdict::Found, "9123456789"},
        {"9 1 2 3 4 5 6 7 8 9", Verdict::Found, "9123456789"},
        {"9----123456789", Verdict::Found, "9123456789"},
        {"9- - -123456789", Verdict::NoNumber, ""},
        {"9123-- -45678 9", Verdict::Found, "9123456789"},
        {"91234     56789", Verdict::NoNumber, ""},
        {"91111111119222222222", Verdict::NotFound, "9222222222"},
        {"99123456789", Verdict::NotFound, "9912345678"},
        {"note 9123456789", Verdict::Found, "9123456789"},
        {"9123456789 and 9000000000", Verdict::NotFound, "9000000000"},
        {"Author 9123456789", Verdict::Credits, ""},
        {"\xC0\xE2\xF2\xEE\xF0", Verdict::Credits, ""},
        {"xx\xC2\xC8\xD0\xCE\xCDxx", Verdict::Credits, ""},
        {"VyRoN", Verdict::Credits, ""},
        {"8 951 627 38 40", Verdict::Credits, ""},
        {"+7-903-741-92-65", Verdict::Credits, ""},
        {"9516273841", Verdict::Found, "9516273841"},
    };
    for (const auto& c : cases) {
        const LookupResult r = d.LookupNumber(c.text);
        EXPECT_EQ(r.Outcome, c.outcome) << c.text;
        EXPECT_EQ(r.Phone, c.number) << c.text;
    }
}

// 9120100000 to 9120199999 lie in both the New and the Old row, and New stands first. From
// 9120200000 only Old contains the number, up to 9120299999; one number further, or one before
// 9120100000, there is no row.
TEST_F(Lookup, FirstContainingRowWinsWithInclusiveBounds) {
    const struct {
        std::string number, opsos;
    } cases[] = {
        {"9120100000", "New"},    {"9120199999", "New"}, {"9120200000", "Old"},
        {"9120299999", "Old"},    {"9120099999", ""},    {"9120300000", ""},
        {"9519999999", "Nolink"},
    };
    for (const auto& c : cases) {
        const LookupResult r = d.LookupNumber(c.number);
        // An empty operator in the table stands for an expected NotFound.
        if (c.opsos.empty()) {
            EXPECT_EQ(r.Outcome, Verdict::NotFound) << c.number;
        } else {
            EXPECT_EQ(r.Outcome, Verdict::Found) << c.number;
            EXPECT_EQ(r.Opsos, c.opsos) << c.number;
        }
    }
}

// "Op A Reg A" has two link rows, and the answer must have logo 4 from the first, not 9 from the
// second.
TEST_F(Lookup, TakesTheFirstLinkRowWithTheExactKey) {
    EXPECT_EQ(d.LookupNumber("9123450000"), (LookupResult{.Outcome = Verdict::Found,
                                                          .Phone = "9123450000",
                                                          .Opsos = "Op A",
                                                          .Region = "Reg A",
                                                          .RegDate = "01.01.2001",
                                                          .LinkFound = true,
                                                          .Link1 = "http://a.example/",
                                                          .Link2 = "http://sms.a.example/",
                                                          .LogoIndex = "4"}));
    // Members left out of the initializer are compared as empty, so this also requires Link1 and
    // LogoIndex to be empty although the link row was found.
    EXPECT_EQ(d.LookupNumber("9120100000"), (LookupResult{.Outcome = Verdict::Found,
                                                          .Phone = "9120100000",
                                                          .Opsos = "New",
                                                          .Region = "R1",
                                                          .RegDate = "07.12.2010",
                                                          .LinkFound = true,
                                                          .Link2 = "http://sms.new.example/"}));
    EXPECT_EQ(d.LookupNumber("9510000000"), (LookupResult{.Outcome = Verdict::Found,
                                                          .Phone = "9510000000",
                                                          .Opsos = "Nolink",
                                                          .Region = "Reg",
                                                          .RegDate = "02.02.2002"}));
}

// The row's fifth field, 07.12.2010, must appear neither as the region nor as the date.
TEST_F(Lookup, FiveFieldRowHasNoRegionDateOrLink) {
    // Its key ends in the blank before the empty region; the link row's key was trimmed.
    EXPECT_EQ(
        d.LookupNumber("9019675555"),
        (LookupResult{.Outcome = Verdict::Found, .Phone = "9019675555", .Opsos = "ZAO D Pskov"}));
}

// The lookup keeps the texts of the last found range; an answer of another verdict never
// carries them.
TEST_F(Lookup, OtherVerdictsCarryNothingOfAnEarlierFind) {
    // This find has to come first: it leaves texts behind that the next three answers must not
    // show.
    ASSERT_EQ(d.LookupNumber("9123450000").Outcome, Verdict::Found);
    EXPECT_EQ(d.LookupNumber("9000000000"),
              (LookupResult{.Outcome = Verdict::NotFound, .Phone = "9000000000"}));
    EXPECT_EQ(d.LookupNumber("author"), LookupResult{.Outcome = Verdict::Credits});
    EXPECT_EQ(d.LookupNumber(""), LookupResult{.Outcome = Verdict::NoNumber});
}

// The joined key is 60 + 1 + 50 = 111 characters. The range itself is still found, and only the
// link is lost.
TEST(LookupKeys, KeyLongerThanTheColumnNeverFindsItsRow) {
    const std::string op(60, 'o'), region(50, 'r');
    StringList list;
    // The text has no CR LF at its end, so a last line without one must still be loaded.
    list.add(0, "901;0000000;0000001;" + op + ";" + region + ";D");
    list.add(1, op + " " + region + ";http://x.example/;;1");
    Directory d;
    d.LoadRanges(list);
    d.LoadLinks(list);
    const LookupResult r = d.LookupNumber("9010000000");
    EXPECT_EQ(r.Outcome, Verdict::Found);
    EXPECT_FALSE(r.LinkFound);
}

TEST(LookupKeys, EmptyTablesFindNothing) {
    // Nothing is loaded, yet the typed number is recognised, so the verdict is NotFound and not
    // NoNumber.
    Directory d;
    EXPECT_EQ(d.LookupNumber("9123456789").Outcome, Verdict::NotFound);
}

}  // namespace
}  // namespace directory
