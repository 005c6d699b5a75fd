/*
 * Checks the row number that answers carry, for the built-in directory and for a registry read
 * from text. Both tests pass their source to one helper, which asks for numbers spread from
 * 9000000000 to 9999930001 and holds later answers of a row against its first.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "BuiltinLists.h"
#include "Registry.h"

namespace {

// A caller may keep a Found answer's values once per row: every answer from a row must carry
// that row's values, and only a Found answer names a row.
void expectOneListOfValuesPerRow(const AnswerSource& source) {
    const std::unique_ptr<Answerer> answerer = source.answerer(Format::Csv);
    std::map<int, std::vector<std::string>> rowValues;
    int found = 0;
    for (long long n = 0; n < 20000; ++n) {
        const std::string text = std::to_string(9000000000LL + 49999LL * n);
        // Every seventh text has no number, so answers without a row come between those that may
        // have one, from the same answerer.
        const Answer answer = answerer->answer(n % 7 == 0 ? "abc" : text);
        if (answer.verdict != directory::Verdict::Found) {
            EXPECT_EQ(answer.row, -1) << text;
            continue;
        }
        ++found;
        ASSERT_GE(answer.row, 0) << text;
        ASSERT_LT(static_cast<std::size_t>(answer.row), source.rows()) << text;
        const std::vector<std::string> values(answer.values.begin(), answer.values.end());
        // try_emplace leaves the values of the row's first answer in place.
        const auto [at, added] = rowValues.try_emplace(answer.row, values);
        EXPECT_EQ(at->second, values) << text;
    }
    EXPECT_GT(found, 100);
    // Fewer rows than found answers means some row answered twice; otherwise no values would have
    // been compared.
    EXPECT_LT(rowValues.size(), static_cast<std::size_t>(found));
}

TEST(AnswerRow, TheBuiltInDirectorysFoundAnswersNameTheirRow) {
    expectOneListOfValuesPerRow(*directoryAnswersOf(directory::builtinLists()));
}

TEST(AnswerRow, ARegistrysFoundAnswersNameTheirRow) {
    // The first two blocks overlap from 9163000000 to 9164999999.
    registry::Registry registry;
    ASSERT_EQ(registry
                  .read("916;0000000;4999999;1;Первый;Москва\n"
                        "916;3000000;9999999;1;Второй;Регион;Т;1\n"
                        "900;0000000;9999999;1;Весь код;г. Москва\n"
                        "950;0000000;0999999;1;Часть;Красноярский край\n")
                  .outcome,
              registry::Outcome::Loaded);
    expectOneListOfValuesPerRow(*registryAnswersOf(std::move(registry)));
}

}  // namespace
