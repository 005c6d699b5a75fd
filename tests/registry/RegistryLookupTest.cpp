#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "NumberOrder.h"
#include "ReferenceScan.h"
#include "Registry.h"

namespace {

using registry::Row;

std::string answer(const std::shared_ptr<const AnswerSource>& source, const std::string& input,
                   Format format = Format::Tsv) {
    return answerLinesOf(*source, input, format);
}

registry::Registry read(std::initializer_list<std::string> files) {
    registry::Registry registry;
    for (const std::string& file : files) {
        EXPECT_EQ(registry.read(file).outcome, registry::Outcome::Loaded);
    }
    return registry;
}

class RegistryLookup : public testing::Test {
  protected:
    // Overlapping blocks in one file, and a second file that covers the first's numbers too.
    const std::shared_ptr<const AnswerSource> m_registry = registryAnswersOf(
        read({"АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\n"
              "916;1230000;1239999;10000;\"ПАО \"\"МТС\"\"\";Москва;г. Москва;7740000076\n"
              "916;1200000;1299999;100000;Второй;Москва;;1\n"
              "951;6273840;6273840;1;\"Таб\tи\r\nперевод\";R;T;2\n",
              "916;0000000;9999999;1;Из второго файла;Где-то\n"
              "812;0000000;9999999;1;Ростелеком;СПб\n"}));
};

TEST_F(RegistryLookup, AnswersByTheNumberPatternWithParenthesesDroppedAndNoCredits) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"+7 (916) 123-45-67", "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076"},
        {"8(916)1234567", "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076"},
        {"9161299999", "Found\t9161299999\tВторой\tМосква\t\t1"},
        {"916 300 00 00", "Found\t9163000000\tИз второго файла\tГде-то\t\t"},
        {"9 1 2 3 4 5 6 7 8 9", "NotFound\t9123456789"},
        {"8 812 000 00 00", "NoNumber"},
        {"91111111119161234567", "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076"},
        {"author 9161299999", "Found\t9161299999\tВторой\tМосква\t\t1"},
        {"Автор", "NoNumber"},
        // One of the window's credits numbers is an ordinary number here.
        {"9516273840", "Found\t9516273840\tТаб и  перевод\tR\tT\t2"},
        {"", "NoNumber"},
        {"\xFF 9\xC3\x28 9161234567",
         "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(m_registry, std::string(c.text) + "\n"), std::string(c.line) + "\n")
            << c.text;
    }
}

TEST_F(RegistryLookup, CsvAndJsonLinesNameTheSameColumns) {
    const std::string input = "9161234567\n9000000000\nabc\n9516273840\n\xFF\n";
    EXPECT_EQ(answer(m_registry, input, Format::Csv),
              "verdict,number,operator,region,territory,tax_number\n"
              "Found,9161234567,\"ПАО \"\"МТС\"\"\",Москва,г. Москва,7740000076\n"
              "NotFound,9000000000,,,,\n"
              "NoNumber,,,,,\n"
              "Found,9516273840,\"Таб\tи  перевод\",R,T,2\n"
              "NoNumber,,,,,\n");
    EXPECT_EQ(answer(m_registry, input, Format::Jsonl),
              "{\"verdict\":\"Found\",\"number\":\"9161234567\",\"operator\":\"ПАО \\\"МТС\\\"\","
              "\"region\":\"Москва\",\"territory\":\"г. Москва\",\"tax_number\":\"7740000076\"}\n"
              "{\"verdict\":\"NotFound\",\"number\":\"9000000000\",\"operator\":\"\","
              "\"region\":\"\",\"territory\":\"\",\"tax_number\":\"\"}\n"
              "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\",\"region\":\"\","
              "\"territory\":\"\",\"tax_number\":\"\"}\n"
              "{\"verdict\":\"Found\",\"number\":\"9516273840\",\"operator\":"
              "\"Таб\\u0009и\\u000d\\u000aперевод\",\"region\":\"R\",\"territory\":\"T\","
              "\"tax_number\":\"2\"}\n"
              "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\",\"region\":\"\","
              "\"territory\":\"\",\"tax_number\":\"\"}\n");
}

std::string numberText(long long n) {
    return std::to_string(n);
}

// Random blocks, many overlapping, some outside 9xx, some a single number, some at the ends
// of the number space: the answers must be those of walking the rows in order.
TEST(RegistryIndex, AnswersAsAWalkOfTheRowsAtEveryBoundaryAndOnRandomNumbers) {
    std::mt19937_64 random(20260216);
    std::string file;
    std::vector<std::pair<std::string, std::string>> bounds;
    const auto seven = [](long long n) {
        std::string s = std::to_string(n);
        return std::string(7 - s.size(), '0') + s;
    };
    for (int i = 0; i < 400; ++i) {
        const int code = i % 37 == 0   ? 800 + static_cast<int>(random() % 100)
                         : i % 11 == 0 ? (i % 2 ? 900 : 999)
                                       : 900 + static_cast<int>(random() % 8);
        const long long from = i % 13 == 0 ? 0 : static_cast<long long>(random() % 10'000'000);
        const long long length = random() % 4 == 0 ? 0 : static_cast<long long>(random() % 400'000);
        const long long to = std::min(from + length, 9'999'999LL);
        file += std::to_string(code) + ";" + seven(from) + ";" + seven(to) + ";1;Оп " +
                std::to_string(i) + ";Р;;\n";
        bounds.emplace_back(std::to_string(code) + seven(from), std::to_string(code) + seven(to));
    }
    const std::shared_ptr<const AnswerSource> registry = registryAnswersOf(read({file}));
    ASSERT_EQ(registry->rows(), bounds.size());

    std::set<std::string> numbers = {"9000000000", "9999999999"};
    for (const auto& [from, to] : bounds) {
        for (const std::string& bound : {from, to}) {
            const long long n = std::stoll(bound);
            for (const long long m : {n - 1, n, n + 1}) {
                if (directory::isNumberText(numberText(m))) {
                    numbers.insert(numberText(m));
                }
            }
        }
    }
    while (numbers.size() < 20000) {
        numbers.insert(numberText(9000000000 + static_cast<long long>(random() % 80000000)));
    }
    const std::vector<std::string> sorted(numbers.begin(), numbers.end());
    const std::vector<int> expected = reference::firstRows(bounds, sorted);

    std::string input;
    for (const std::string& n : sorted) {
        input += n + "\n";
    }
    std::istringstream answers(answer(registry, input));
    std::string line;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_TRUE(std::getline(answers, line));
        const int row = expected[i];
        ASSERT_EQ(line, row < 0 ? "NotFound\t" + sorted[i]
                                : "Found\t" + sorted[i] + "\tОп " + std::to_string(row) + "\tР\t\t")
            << sorted[i];
    }
}

}  // namespace
