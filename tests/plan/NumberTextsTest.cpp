/*
 * Runs the finder over a large generated set of texts, each carrying the numbers written into it,
 * and then compares the finder with the window's reader on the same texts. The first test demands
 * the exact list for each text. The second looks only at the last number, and only where the two
 * readers differ.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cp1251.h"
#include "FoundNumbers.h"
#include "NumberInText.h"
#include "NumberReader.h"
#include "NumberTexts.h"

namespace {

TEST(GeneratedTexts, EveryNumberInEveryStyleAndContextIsFoundAndNothingElse) {
    plan::NumberFinder finder;
    const std::vector<number_texts::Text> texts = number_texts::everyText();
    // Keeps the test from passing on an empty or badly shortened set.
    ASSERT_GT(texts.size(), 5000U);
    int wrong = 0;
    for (const number_texts::Text& t : texts) {
        const std::vector<std::string> found = foundNumbers(finder, t.text);
        // The count goes up only for a mismatch, as && skips it otherwise. The first 20 are
        // printed in full and the rest are only counted for the check below.
        if (found != t.numbers && ++wrong <= 20) {
            ADD_FAILURE() << t.family << " / " << t.style << ": " << t.text << "\n  found "
                          << testing::PrintToString(found) << "\n  wrote "
                          << testing::PrintToString(t.numbers);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << texts.size();
}

TEST(GeneratedTexts, WhereTheWindowsRuleDisagreesTheRegistrysIsRight) {
    // The window reads the last run of a 9 and nine digits whatever stands around it.
    plan::NumberFinder finder;
    directory::NumberReader window;
    int disagree = 0;
    for (const number_texts::Text& t : number_texts::everyText()) {
        const std::vector<std::string> found = foundNumbers(finder, t.text);
        const std::string registry = found.empty() ? "" : found.back();
        const std::string cp1251 = text::cp1251FromUtf8(t.text);
        const directory::NumberReader::Reading reading = window.readPhone(cp1251);
        // A reading marked decided counts here as no number, whatever its number field holds.
        const std::string windows(reading.decided ? "" : reading.number);
        if (windows == registry) {
            continue;
        }
        ++disagree;
        // Where they differ, the registry's rule gives the text's last number, or none where
        // the text holds none.
        EXPECT_EQ(registry, t.numbers.empty() ? "" : t.numbers.back())
            << t.text << " (the window's rule: " << windows << ")";
    }
    // Without a single disagreement the comparison in the loop would never have run.
    EXPECT_GT(disagree, 0);
}

}  // namespace
