/*
 * Pins down what replacing, extracting and testing with a pattern answer on single-byte Cyrillic
 * text. Two tables of cases drive the replace and extract calls, each case with a fresh engine,
 * and compare only the resulting text. The remaining tests cover what a table of texts cannot
 * show: the yes-or-no call, failures that must leave the caller's string untouched, and the reuse
 * of compiled patterns within one engine.
 */
#include "PerlRegEx.h"

#include <ostream>

#include <gtest/gtest.h>

#include "Directory.h"

namespace directory {
namespace {

struct ReplaceCase {
    const char* name;
    std::string subject, pattern, replacement, expected;
};

// Without this operator GoogleTest would print a failing case as raw bytes.
std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) {
    return os << c.name;
}

class Replace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, Yields) {
    const ReplaceCase& c = GetParam();
    PerlRegEx pre;
    // A run without a match must still write the result. A failed call would leave "stale" here
    // and so fail the comparison.
    std::string result = "stale";
    swallow(pre.RegexReplace(c.subject, c.pattern, c.replacement, result));
    EXPECT_EQ(result, c.expected);
}

// Without a match the subject comes back whole. A reference is one digit long, so \12 is group 1
// followed by a literal 2, and a group that is absent or took no part expands to nothing.
INSTANTIATE_TEST_SUITE_P(
    PerlRegEx, Replace,
    testing::Values(
        ReplaceCase{"NoMatchKeepsSubject", "abc", "x", "y", "abc"},
        ReplaceCase{"EmptySubject", "", "x", "y", ""},
        ReplaceCase{"Grouping", "9123456789", R"((\d\d\d)(\d\d\d)(\d\d\d\d))", R"(+7 \1 \2 \3)",
                    "+7 912 345 6789"},
        // The search goes on after each inserted expansion and never looks into it.
        ReplaceCase{"NeverRescansExpansion", "99", "9", "99", "9999"},
        ReplaceCase{"ShrinkingExpansion", "aXbXXc", "x+", "", "abc"},
        ReplaceCase{"GroupBeyondPatternIsEmpty", "a", "(a)", R"(\1\2)", "a"},
        ReplaceCase{"NonParticipatingGroupIsEmpty", "b", "(a)?(b)", R"([\1|\2])", "[|b]"},
        ReplaceCase{"DigitAfterReference", "ab", "(a)(b)", R"(\12)", "a2"},
        ReplaceCase{"OtherBackslashesCopied", "a", "a", R"(\0\x)", R"(\0\x)"},
        // ^ sees the text before the search position, so only the first a is at a line start.
        ReplaceCase{"CaretSeesEarlierText", "aaa", "^a", "b", "baa"},
        ReplaceCase{"MultilineCaret", "a\na", "^a", "b", "b\nb"},
        ReplaceCase{"LookBehindSeesEarlierText", "xaa", "(?<=a)a", "b", "xab"},
        ReplaceCase{"DotAllCrossesLines", "a\nb", "a.b", "-", "-"},
        ReplaceCase{"CaselessCyrillic", "\xC0\xA8\xE0\xB8", "\xE0\xB8", "!", "!!"},
        // A pattern that could match empty is only ever reported when it takes a character.
        ReplaceCase{"NotEmpty", "abc", "x*", "-", "abc"},
        ReplaceCase{"NotEmptyTakesLongerAlternative", "ab", "x*|b", "-", "a-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExtractCase {
    // The fields follow the argument order of RegexExtract, where the subject comes third; in
    // ReplaceCase it comes first.
    const char* name;
    std::string pattern, replacement, subject, expected;
};

std::ostream& operator<<(std::ostream& os, const ExtractCase& c) {
    return os << c.name;
}

class Extract : public testing::TestWithParam<ExtractCase> {};

TEST_P(Extract, Yields) {
    const ExtractCase& c = GetParam();
    PerlRegEx pre;
    std::string result = "stale";
    swallow(pre.RegexExtract(c.pattern, c.replacement, c.subject, result));
    EXPECT_EQ(result, c.expected);
}

// Unlike a replace, an extract without a match gives an empty text. With several matches the last
// expansion wins: the twenty digits hold two numbers and the second is the answer. Only the ends
// are trimmed, so the \x01 between a and b stays.
INSTANTIATE_TEST_SUITE_P(
    PerlRegEx, Extract,
    testing::Values(ExtractCase{"NoMatchGivesEmpty", "x", R"(\1)", "abc", ""},
                    ExtractCase{"EmptySubjectGivesEmpty", "x", R"(\1)", "", ""},
                    ExtractCase{"LastMatchWins", std::string(patterns::kNumber),
                                std::string(patterns::kNumberReplacement), "91111111119222222222",
                                "9222222222"},
                    ExtractCase{"TrimsBlanksInnerStay", R"(\[(.*)\])", R"(\1)", "[ a b ]", "a b"},
                    ExtractCase{"TrimsControlCharacters", R"(\[(.*)\])", R"(\1)",
                                "[\t\r a\x01"
                                "b\x1F\r]",
                                "a\x01"
                                "b"},
                    // Cyrillic bytes are above 127 and must not be taken for control characters.
                    ExtractCase{"KeepsCyrillicAtEnds", R"(\[(.*)\])", R"(\1)", "[\xFF\xE0 \xC0]",
                                "\xFF\xE0 \xC0"},
                    ExtractCase{"DollarIsEndOfLine", R"(;(.+?)$)", R"(\1)", "a;b\nc;d", "d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PerlRegEx, TestAnswersWhetherThePatternMatchesAnywhere) {
    PerlRegEx pre;
    EXPECT_TRUE(pre.RegexTest("xx AUTHOR", patterns::kKeyword));
    EXPECT_FALSE(pre.RegexTest("", "x*")) << "an empty subject never matches";
    EXPECT_FALSE(pre.RegexTest("", "^"));
    EXPECT_FALSE(pre.RegexTest("abc", "x"));
    EXPECT_TRUE(pre.RegexTest("\xC0\xC2\xD2\xCE\xD0", patterns::kKeyword)) << "АВТОР";
    EXPECT_TRUE(pre.RegexTest("\xC2\xE8\xF0\xEE\xED", patterns::kKeyword)) << "Вирон";
    // These two codes lie 0x10 apart, while the other Russian letters have their cases 0x20 apart.
    EXPECT_TRUE(pre.RegexTest("\xA8", "\xB8")) << "Ё folds to ё";
    EXPECT_FALSE(pre.RegexTest("\xB2\xB3", R"(\d)")) << "\\d is ASCII digits alone";
    EXPECT_TRUE(pre.RegexTest("\xDF", R"(^\w$)")) << "Cyrillic letters are word characters";
}

TEST(PerlRegEx, FailuresLeaveTheResultAlone) {
    PerlRegEx pre;
    // PCRE2 itself would compile the empty pattern, but here it counts as a failure like the three
    // malformed ones.
    for (const std::string bad : {"", "(", "[z-a]", "a{2,1}"}) {
        std::string result = "kept";
        EXPECT_FALSE(pre.RegexReplace("abc", bad, "x", result).ok()) << bad;
        EXPECT_EQ(result, "kept") << bad;
        EXPECT_FALSE(pre.RegexExtract(bad, "x", "abc", result).ok()) << bad;
        EXPECT_EQ(result, "kept") << bad;
        // A bad pattern gives the same false as a pattern that does not match, so callers cannot
        // tell the two apart.
        EXPECT_FALSE(pre.RegexTest("abc", bad)) << bad;
    }
    // The engine stays usable after a failure.
    std::string result;
    swallow(pre.RegexReplace("abc", "b", "x", result));
    EXPECT_EQ(result, "axc");
}

TEST(PerlRegEx, RunawayMatchIsAFailureNotAHang) {
    PerlRegEx pre;
    std::string result = "kept";
    // Each further a doubles the ways to split the run between the two plus signs, so 40 of them
    // cannot be tried out. The call must report a failure, not a missing match.
    EXPECT_FALSE(pre.RegexExtract("(a+)+$", "x", std::string(40, 'a') + "b", result).ok());
    EXPECT_EQ(result, "kept");
}

TEST(PerlRegEx, ReusesCompiledPatternsAcrossAlternatingCalls) {
    PerlRegEx pre;
    std::string result;
    // No two calls in a row use the same pattern and options, so remembering only the latest
    // compilation would compile 30 times.
    for (int i = 0; i < 10; ++i) {
        swallow(pre.RegexExtract("(a)", R"(\1)", "a", result));
        swallow(pre.RegexExtract("(b)", R"(\1)", "b", result));
        swallow(pre.RegexReplace("a", "(a)", R"(\1)", result));
    }
    // (a) under the extract options and under the replace options are two compilations.
    EXPECT_EQ(pre.compileCount(), 3u);
}

}  // namespace
}  // namespace directory
