#include "NumberInText.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    std::string text;
    // Empty: no number.
    std::string national;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class FindsTheNumber : public testing::TestWithParam<TextCase> {};

TEST_P(FindsTheNumber, OrNone) {
    std::string national = "stale";
    const bool found = plan::findNationalNumber(GetParam().text, national);
    EXPECT_EQ(found ? national : "", GetParam().national) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Written, FindsTheNumber,
    testing::Values(TextCase{"International", "+7 495 123-45-67", "4951234567"},
                    TextCase{"TrunkAndParentheses", "8 (495) 123-45-67", "4951234567"},
                    TextCase{"TrunkEightGlued", "84951234567", "4951234567"},
                    TextCase{"TrunkSevenGlued", "74951234567", "4951234567"},
                    TextCase{"NationalOnly", "4951234567", "4951234567"},
                    TextCase{"FreephoneWithTrunk", "8 800 555-35-35", "8005553535"},
                    TextCase{"FreephoneGlued", "88005553535", "8005553535"},
                    TextCase{"FourDigitCode", "+7 (3012) 21-10-00", "3012211000"},
                    TextCase{"NoBreakSpaces", "+7\u00A0916\u00A0123\u00A045\u00A067", "9161234567"},
                    TextCase{"ThinAndNarrowSpaces", "8\u2009916\u202F123\u200945\u202F67",
                             "9161234567"},
                    TextCase{"EnDashes", "+7\u2013916\u2013123\u201345\u201367", "9161234567"},
                    TextCase{"Tabs", "+7\t916\t1234567", "9161234567"},
                    TextCase{"Dots", "8.916.123.45.67", "9161234567"},
                    TextCase{"WindowStyle", "+7 (916) 123-45-67", "9161234567"},
                    TextCase{"ParenthesesGlued", "8(977)1230001", "9771230001"},
                    TextCase{"SingleDigitGroups", "9 1 2 3 4 5 6 7 8 9", "9123456789"},
                    TextCase{"AfterAFlatNumber", "кв. 19 8-916-123-45-67", "9161234567"},
                    TextCase{"AfterALoneDigit", "позвонить 9 9161234567", "9161234567"},
                    TextCase{"AfterBrokenBytes", "\xFF 9\xC3\x28 9161234567", "9161234567"},
                    TextCase{"Landline", "8 812 000 00 00", "8120000000"},
                    TextCase{"TheLastWins", "9161234567, 8 (903) 123-45-67", "9031234567"},
                    TextCase{"AfterAWord", "author 9161299999", "9161299999"},
                    TextCase{"NumberSign", "№9161234567", "9161234567"},
                    // Not a number: a group is never split, nor taken against a letter.
                    TextCase{"BankAccount", "р/с 40817810099910004312", ""},
                    TextCase{"LongRunOfDigits", "91111111119161234567", ""},
                    TextCase{"TaxNumberAgainstItsName", "ИНН7707049388", ""},
                    TextCase{"LettersAfter", "9161234567abc", ""},
                    TextCase{"LettersBefore", "тел9161234567", ""},
                    TextCase{"AnotherCountry", "+1 916 123 45 67", ""},
                    TextCase{"KazakhstanShareSeven", "+7 701 123 45 67", ""},
                    TextCase{"TrunkOnlyWithPlusSeven", "+8 916 123 45 67", ""},
                    TextCase{"TooShort", "123-45-67", ""},
                    TextCase{"NotAPlanCode", "5123456789", ""},
                    TextCase{"TooFarApart", "916     1234567", ""}, TextCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(FindsTheNumber, InTimeInProportionToTheText) {
    // A long line of digits and separators is read once, not once a starting point.
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text += "9 ";
    }
    text += "8 916 123 45 67";
    std::string national;
    ASSERT_TRUE(plan::findNationalNumber(text, national));
    EXPECT_EQ(national, "9161234567");
}

}  // namespace
