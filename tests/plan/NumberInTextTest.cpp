/*
 * Checks which phone numbers are read out of free text, where they stand in it, and which digits
 * must be left alone. Each table row goes two ways: a fresh finder collects the numbers in order,
 * and plan::findNationalNumber gives a single one, which has to be the last of that same list.
 * Numbers are compared as ten national digits, without the +7 or trunk 8 they were written with.
 * The tests after the table cover what short rows can't: offsets, a thousand numbers in one
 * stretch, and a very long line of single digits.
 */
#include "NumberInText.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "FoundNumbers.h"

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only ASCII
// letters, digits and underscores. The text is UTF-8, apart from the row that breaks its bytes on
// purpose.
struct TextCase {
    const char* name;
    std::string text;
    // Every number in order; empty: none.
    std::vector<std::string> numbers;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// The finder is made anew for each call, so a result can't depend on a text read before.
std::vector<std::string> allNumbers(std::string_view text) {
    plan::NumberFinder finder;
    return foundNumbers(finder, text);
}

class FindsTheNumber : public testing::TestWithParam<TextCase> {};

TEST_P(FindsTheNumber, OrNone) {
    EXPECT_EQ(allNumbers(GetParam().text), GetParam().numbers) << GetParam().text;
    // One number asked for: the last one written.
    std::string national = "stale";
    // The string starts as "stale" so that a call which returns true without writing its result
    // fails the comparison. When nothing is found the string is not looked at: an empty string is
    // compared with the empty expectation instead.
    const bool found = plan::findNationalNumber(GetParam().text, national);
    EXPECT_EQ(found ? national : "", GetParam().numbers.empty() ? "" : GetParam().numbers.back());
}

INSTANTIATE_TEST_SUITE_P(
    Written, FindsTheNumber,
    testing::Values(
        TextCase{"International", "+7 495 123-45-67", {"4951234567"}},
        TextCase{"TrunkAndParentheses", "8 (495) 123-45-67", {"4951234567"}},
        TextCase{"TrunkEightGlued", "84951234567", {"4951234567"}},
        TextCase{"TrunkSevenGlued", "74951234567", {"4951234567"}},
        TextCase{"NationalOnly", "4951234567", {"4951234567"}},
        TextCase{"FreephoneWithTrunk", "8 800 555-35-35", {"8005553535"}},
        TextCase{"FreephoneGlued", "88005553535", {"8005553535"}},
        TextCase{"FourDigitCode", "+7 (3012) 21-10-00", {"3012211000"}},
        TextCase{"FourDigitCodeSixDigits", "8 (3012) 211000", {"3012211000"}},
        TextCase{"FiveDigitCode", "8 (38822) 2-11-00", {"3882221100"}},
        TextCase{"TrunkGluedToTheCode", "8916 123-45-67", {"9161234567"}},
        TextCase{"PlusSevenGluedToTheCode", "+7916 123 45 67", {"9161234567"}},
        TextCase{"ThreeThreeFour", "8 916 123 4567", {"9161234567"}},
        TextCase{"NoBreakSpaces", "+7\u00A0916\u00A0123\u00A045\u00A067", {"9161234567"}},
        TextCase{"ThinAndNarrowSpaces", "8\u2009916\u202F123\u200945\u202F67", {"9161234567"}},
        TextCase{"EnDashes", "+7\u2013916\u2013123\u201345\u201367", {"9161234567"}},
        TextCase{"Tabs", "+7\t916\t1234567", {"9161234567"}},
        TextCase{"Dots", "8.916.123.45.67", {"9161234567"}},
        TextCase{"WindowStyle", "+7 (916) 123-45-67", {"9161234567"}},
        TextCase{"ParenthesesGlued", "8(977)1230001", {"9771230001"}},
        TextCase{"AfterAFlatNumber", "кв. 19 8-916-123-45-67", {"9161234567"}},
        TextCase{"AfterALoneDigit", "позвонить 9 9161234567", {"9161234567"}},
        TextCase{"AfterBrokenBytes", "\xFF 9\xC3\x28 9161234567", {"9161234567"}},
        TextCase{"Landline", "8 812 000 00 00", {"8120000000"}},
        TextCase{"TwoInOrder", "9161234567, 8 (903) 123-45-67", {"9161234567", "9031234567"}},
        TextCase{
            "TwoInOneStretch", "8 916 123 45 67 8 926 765 43 21", {"9161234567", "9267654321"}},
        TextCase{"PhoneAndFax",
                 "Тел.: +7 (495) 123-45-67; факс: +7 (495) 123-45-68",
                 {"4951234567", "4951234568"}},
        TextCase{"AfterAWord", "author 9161299999", {"9161299999"}},
        TextCase{"NumberSign", "№9161234567", {"9161234567"}},
        // Dates, times and postcodes lend no digits.
        TextCase{"DateAfter", "8 (916) 123-45-91 16.09.2026", {"9161234591"}},
        TextCase{"DateAfterAgain", "перезвонить 8 916 123-49-38 12.05.2024", {"9161234938"}},
        TextCase{"DotsAndADate", "8.383.319.84.38 17.10.2026", {"3833198438"}},
        TextCase{"ShortDateBefore", "12.05.24 8 916 123 45 67", {"9161234567"}},
        TextCase{"IsoDateAfter", "8-916-123-45-67 2024-05-12", {"9161234567"}},
        TextCase{"SlashedDate", "12/05/2024 89161234567", {"9161234567"}},
        TextCase{"Postcode", "8 495 123 45 67 385000", {"4951234567"}},
        TextCase{"Hours", "с 9:00 до 18:00 8 916 123 45 67", {"9161234567"}},
        TextCase{"HoursWithDots", "с 9.00 до 18.00 8 916 123 45 67", {"9161234567"}},
        TextCase{"TimeAfterADate", "12.05.2024 10.30 8 916 123 45 67", {"9161234567"}},
        TextCase{"Extension", "8 495 123-45-67 доб. 12", {"4951234567"}},
        TextCase{"TaxNumberThenPhone", "ИНН 3801234567 тел. 8 916 123 45 67", {"9161234567"}},
        // Not a number: a group is never split, nor taken against a letter.
        TextCase{"SingleDigitGroups", "9 1 2 3 4 5 6 7 8 9", {}},
        TextCase{"TenDigitTaxNumber", "ИНН 3801234567", {}},
        TextCase{"TaxNumberAndReason", "ИНН/КПП 3801234567/380101001", {}},
        TextCase{"BankAccount", "р/с 40817810099910004312", {}},
        TextCase{"TwelveDigitTaxNumber", "ИНН 380123456789", {}},
        TextCase{"LongRunOfDigits", "91111111119161234567", {}},
        TextCase{"TaxNumberAgainstItsName", "ИНН7707049388", {}},
        TextCase{"LettersAfter", "9161234567abc", {}},
        TextCase{"LettersBefore", "тел9161234567", {}},
        TextCase{"NoGroupingPeopleWrite", "38 916 123 45", {}},
        TextCase{"Money", "9 876 543 210 руб", {}},
        TextCase{"ChainedOnByItsHyphens", "8-916-123-45-67-89", {}},
        TextCase{"BareFourDigitCode", "3012 211000", {}},
        // Numbers dialled abroad give nothing to ours.
        TextCase{"AnotherCountry", "+1 916 123 45 67", {}},
        TextCase{"Berlin", "8-10-49-30-1234-5678", {}},
        TextCase{"KyivFromAbroad", "00 380 44 123 45 67", {}},
        TextCase{"MinskFromRussia", "810 375 29 123 45 67", {}},
        TextCase{"AbroadThenOurs", "+49 30 1234 5678 8 916 123 45 67", {"9161234567"}},
        TextCase{
            "AbroadEndsAtItsTenthDigit", "+375 29 123-45-67 8 (916) 123-45-67", {"9161234567"}},
        TextCase{"NoCodeOfOursIs810", "88105553535", {}},
        TextCase{"DoubleZeroDialsAbroadWhateverFollows", "00 88005553535", {}},
        TextCase{"KazakhstanShareSeven", "+7 701 123 45 67", {}},
        TextCase{"KazakhstanWithTrunk", "8 (7172) 12-34-56", {}},
        TextCase{"TrunkOnlyWithPlusSeven", "+8 916 123 45 67", {}},
        TextCase{"TooShort", "123-45-67", {}}, TextCase{"NotAPlanCode", "5123456789", {}},
        TextCase{"TooFarApart", "916     1234567", {}}, TextCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// The bounds are byte offsets into the UTF-8 text, with end one past the last digit. The Cyrillic
// letters take two bytes each, so the first number runs from 8 to 24 and the second from 26 to 41.
// The span takes in the prefix, plus sign and parentheses, which the ten digits leave out.
TEST(FindsTheNumber, WhereItIsWritten) {
    plan::NumberFinder finder;
    std::vector<plan::NumberFound> found;
    const std::string text = "тел. +7 916 123-45-67, 8 (495) 1234567";
    finder.findAll(text, found);
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(text.substr(found[0].begin, found[0].end - found[0].begin), "+7 916 123-45-67");
    EXPECT_EQ(text.substr(found[1].begin, found[1].end - found[1].begin), "8 (495) 1234567");
}

TEST(FindsTheNumber, EveryNumberOfALongStretch) {
    // Numbers one after another in one stretch, past the groups read at once.
    std::string text;
    std::vector<std::string> expected;
    // Counting from 1000 keeps the tail at four digits for each i, so it splits evenly in two: i =
    // 7 gives "1007", written "8 916 123 10 07" and expected as 9161231007. As the tails differ, a
    // number lost, repeated or out of order shows in the comparison.
    for (int i = 0; i < 1000; ++i) {
        const std::string tail = std::to_string(1000 + i);
        text += "8 916 123 " + tail.substr(0, 2) + " " + tail.substr(2) + " ";
        expected.push_back("916123" + tail);
    }
    EXPECT_EQ(allNumbers(text), expected);
}

TEST(FindsTheNumber, InTimeInProportionToTheText) {
    // A long line of digits and separators is read once, not once a starting point.
    std::string text;
    // Each 9 could open a mobile number, which gives the reader 200000 places to start from. None
    // of them leads to one, since groups of a single digit make no number, so only the number at
    // the very end may be returned.
    for (int i = 0; i < 200000; ++i) {
        text += "9 ";
    }
    text += "8 916 123 45 67";
    std::string national;
    ASSERT_TRUE(plan::findNationalNumber(text, national));
    EXPECT_EQ(national, "9161234567");
}

}  // namespace
