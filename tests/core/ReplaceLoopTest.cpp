// The replace loop against the plain way of running it: the working copy edited in place and
// every later search run over the whole of it. The helpers only keep as much of the text
// behind the search position as a pattern can look at, so over random patterns, replacements
// and subjects both must answer alike, failures included.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "CharTables.h"
#include "Directory.h"
#include "PerlRegEx.h"

namespace directory {
namespace {

struct Answers {
    std::optional<std::string> replaced;
    std::optional<std::string> extracted;
    friend bool operator==(const Answers&, const Answers&) = default;
};

// As the helpers trim what they extract: codes 0 to 32 at both ends.
std::string trimmedAsExtracted(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Nothing on failure, else the whole working copy and the trimmed last expansion.
std::optional<std::pair<std::string, std::string>> plainLoop(std::string_view pattern,
                                                             std::string_view replacement,
                                                             std::string_view subject,
                                                             std::uint32_t options) {
    if (pattern.empty()) {
        return std::nullopt;
    }
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_character_tables(context, cp1251CharTables().data());
    int error = 0;
    PCRE2_SIZE offset = 0;
    // No UTF-8, as the helpers' texts are single bytes.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options | PCRE2_NEVER_UTF, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        return std::nullopt;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    std::string work(subject);
    std::string last;
    bool failed = false;
    for (std::size_t position = 0; position < work.size();) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(work.data()), work.size(),
                                   position, PCRE2_NOTEMPTY, match, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            break;
        }
        if (rc < 0) {
            failed = true;
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match);
        const std::uint32_t pairs = pcre2_get_ovector_count(match);
        std::string expansion;
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            if (replacement[i] == '\\' && i + 1 < replacement.size() && replacement[i + 1] >= '1' &&
                replacement[i + 1] <= '9') {
                const auto g = static_cast<std::uint32_t>(replacement[++i] - '0');
                if (g < pairs && ov[2 * g] != PCRE2_UNSET) {
                    expansion.append(work, ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
                }
            } else {
                expansion.push_back(replacement[i]);
            }
        }
        work.replace(ov[0], ov[1] - ov[0], expansion);
        position = ov[0] + expansion.size();
        last = trimmedAsExtracted(expansion);
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    if (failed) {
        return std::nullopt;
    }
    return std::make_pair(work, last);
}

Answers plainAnswers(std::string_view pattern, std::string_view replacement,
                     std::string_view subject) {
    Answers a;
    if (auto r = plainLoop(pattern, replacement, subject,
                           PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_DOTALL)) {
        a.replaced = r->first;
    }
    if (auto r = plainLoop(pattern, replacement, subject, PCRE2_CASELESS | PCRE2_MULTILINE)) {
        a.extracted = r->second;
    }
    return a;
}

Answers helperAnswers(PerlRegEx& pre, std::string_view pattern, std::string_view replacement,
                      std::string_view subject) {
    Answers a;
    std::string result;
    if (pre.RegexReplace(subject, pattern, replacement, result)) {
        a.replaced = result;
    }
    if (pre.RegexExtract(pattern, replacement, subject, result)) {
        a.extracted = result;
    }
    return a;
}

// Pieces that look behind (assertions, ^, \b), reach ahead, capture, repeat or fail to
// compile; that move the match's start (\K) or could match nothing; that ask for UTF-8, which
// no pattern may; over a small alphabet, bytes above 127 among it, so that matches are
// frequent and a character of several bytes could be cut.
constexpr std::string_view kPieces[] = {
    "a",       "b",         "9",         "\\n",           "^",
    "$",       "\\b",       "\\B",       "\\A",           "\\z",
    "\\G",     ".",         "[ab]",      "\\d",           "a*",
    "b+",      "(a)",       "(b|a)",     "(a?)",          "(?=a)",
    "(?!b)",   "(?<=a)",    "(?<!b)",    "(?<=ab)",       "(?<=\\n)",
    "(?<=^a)", "(?<=\\ba)", "(?<=(a))",  "(?<=a(?<=ba))", "(?<=aaa)",
    "(",       "\\1",       "(?<=a|bb)", "x{0,2}",        "\\K",
    "a\\K",    "(?<=a)\\K", "(*UTF)",    "(*UTF)^(.)",    "(*UCP)\\w",
    "\\xC3",   "[^a]",      "\\C",
};
constexpr std::string_view kReplacements[] = {
    "", "x", "\\1", "a\\1b", "\\2\\1", "aa", "b", " \\1 ", "\\9", "9\\1\\1",
};
constexpr std::string_view kAlphabet = "aab9 \n\xC3\xA9\xFF";

TEST(ReplaceLoop, AnswersAsThePlainLoopOverRandomCases) {
    std::mt19937 random(20261216);
    PerlRegEx pre;
    const auto pick = [&](auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
    };
    int matchedSomething = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string pattern;
        for (int k = std::uniform_int_distribution<int>(1, 4)(random); k > 0; --k) {
            pattern.append(pick(kPieces));
        }
        std::string subject;
        for (int k = std::uniform_int_distribution<int>(0, 24)(random); k > 0; --k) {
            subject.push_back(pick(kAlphabet));
        }
        const std::string_view replacement = pick(kReplacements);
        const Answers plain = plainAnswers(pattern, replacement, subject);
        ASSERT_EQ(helperAnswers(pre, pattern, replacement, subject), plain)
            << "pattern " << pattern << ", replacement " << replacement << ", subject "
            << testing::PrintToString(subject);
        matchedSomething += plain.replaced && *plain.replaced != subject;
    }
    // The cases must exercise the loop, not only patterns that never match.
    EXPECT_GT(matchedSomething, 2000);
}

// Found by fuzzing: under (*UTF) the compiled code read a subject that is not UTF-8 on trust
// and reported a match running past the subject's end, and the loop's length arithmetic
// threw. A pattern cannot ask for UTF-8; the helpers fail, as for any pattern they refuse.
TEST(ReplaceLoop, APatternAskingForUtf8IsRefusedWhateverTheSubject) {
    PerlRegEx pre;
    const std::string subject(
        "\x00\x85\x00x\x00\x08\xB4\xB4\xB4\xB4"
        "AI2\x01\x00\x00O\x00"
        "\xC9\xC9\xC9\xC9\xC9"
        "FI2MIT)\xFF\xFF\\",
        34);
    for (const std::string_view pattern :
         {"(*LIMIT_MATCH=10000)(*UTF)^(.)`*", "(*UTF)(.)", "(*UTF8)a", "(*UTF)\\K."}) {
        for (const std::string_view text : {std::string_view(subject), std::string_view("abc")}) {
            std::string result = "kept";
            EXPECT_FALSE(pre.RegexReplace(text, pattern, "", result).ok()) << pattern;
            EXPECT_FALSE(pre.RegexExtract(pattern, "\\1", text, result).ok()) << pattern;
            EXPECT_FALSE(pre.RegexTest(text, pattern)) << pattern;
            EXPECT_EQ(result, "kept") << pattern;
        }
    }
}

// Long lines are where shifting the rest of the text after each match cost time in the square
// of the length; the answers are the plain loop's there too.
TEST(ReplaceLoop, LongSubjectsAnswerAsThePlainLoop) {
    std::string numbers;
    for (int i = 0; numbers.size() < 200000; ++i) {
        numbers.append("9").append(std::to_string(100000000 + i * 7919)).append(" ");
    }
    PerlRegEx pre;
    for (const auto& [pattern, replacement] :
         {std::pair{patterns::kNumber, patterns::kNumberReplacement},
          std::pair{std::string_view("(?<=9)(\\d)"), std::string_view("<\\1>")}}) {
        EXPECT_EQ(helperAnswers(pre, pattern, replacement, numbers),
                  plainAnswers(pattern, replacement, numbers));
    }
}

}  // namespace
}  // namespace directory
