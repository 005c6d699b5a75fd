/*
 * Loads small registries from text held in the tests and compares the answers they give, character
 * for character. File text goes through Registry::read, registryAnswersOf turns the filled
 * registry into a shared AnswerSource, and answerLinesOf writes one answer per input line as TSV,
 * CSV or JSON lines. Where rows overlap, the row read first wins, so the order of rows and files
 * is part of the expected results. The last test checks 20000 numbers against a separate search
 * over the same blocks.
 */
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "Kinds.h"
#include "NumberOrder.h"
#include "ReferenceScan.h"
#include "Registry.h"
#include "RegistryAnswers.h"

namespace {

using registry::Row;

std::string answer(const std::shared_ptr<const AnswerSource>& source, const std::string& input,
                   Format format = Format::Tsv) {
    return answerLinesOf(*source, input, format);
}

// Reads the files into one registry in the order given, which settles who answers where they
// overlap. A failed load is reported with EXPECT because the ASSERT macros return no value and
// don't compile in a function that must return one.
registry::Registry read(std::initializer_list<std::string> files) {
    registry::Registry registry;
    for (const std::string& file : files) {
        EXPECT_EQ(registry.read(file).outcome, registry::Outcome::Loaded);
    }
    return registry;
}

// Three rows hold 9161234567, and the first one answers it. The wide block answers 9161299999,
// past the narrow block's end 1239999, and the second file answers 9163000000, past both. The 951
// row has a tab and a line break inside its quotes to show how each format writes them.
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

// A number counts only as a whole run of digits: 91111111119161234567 ends in a valid number, yet
// the answer is NoNumber. A leading 8 or +7 is dropped, and bytes that are not valid UTF-8 don't
// hide a number after them.
TEST_F(RegistryLookup, AnswersTheLastWholeNumberOfTheTextWithoutCredits) {
    // NotFound stops after the kind and NoNumber has no tabs at all, while Found keeps its empty
    // fields so that later ones stay in their columns. A tab or line break inside a field would
    // split the line, so each such character becomes one space; the CR LF in the 951 row leaves
    // two.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"+7 (916) 123-45-67",
         "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076\tmobile\tEurope/"
         "Moscow\tПАО \"МТС\""},
        {"8(916)1234567",
         "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076\tmobile\tEurope/"
         "Moscow\tПАО \"МТС\""},
        {"9161299999", "Found\t9161299999\tВторой\tМосква\t\t1\tmobile\tEurope/Moscow\tВторой"},
        // A region that names nothing known keeps no zone.
        {"916 300 00 00",
         "Found\t9163000000\tИз второго файла\tГде-то\t\t\tmobile\t\tИз второго файла"},
        // Nothing holds the number: only its code tells its kind.
        {"912 345 67 89", "NotFound\t9123456789\t\t\t\t\tmobile"},
        {"8 812 000 00 00", "Found\t8120000000\tРостелеком\tСПб\t\t\tgeographic\t\tРостелеком"},
        {"91111111119161234567", "NoNumber"},
        {"author 9161299999",
         "Found\t9161299999\tВторой\tМосква\t\t1\tmobile\tEurope/Moscow\tВторой"},
        {"Автор", "NoNumber"},
        // One of the window's credits numbers is an ordinary number here.
        {"9516273840", "Found\t9516273840\tТаб и  перевод\tR\tT\t2\tmobile\t\tТаб и  перевод"},
        {"", "NoNumber"},
        {"\xFF 9\xC3\x28 9161234567",
         "Found\t9161234567\tПАО \"МТС\"\tМосква\tг. Москва\t7740000076\tmobile\tEurope/"
         "Moscow\tПАО \"МТС\""},
    };
    // The newline is added here, so the empty case is one blank line, which must still get an
    // answer.
    for (const auto& c : cases) {
        EXPECT_EQ(answer(m_registry, std::string(c.text) + "\n"), std::string(c.line) + "\n")
            << c.text;
    }
}

TEST_F(RegistryLookup, CsvAndJsonLinesNameTheSameColumns) {
    const std::string input = "9161234567\n9000000000\nabc\n9516273840\n\xFF\n";
    // Unlike TSV, CSV fills out all nine columns, so NoNumber carries eight commas. The tab stays,
    // inside quotes, but CR and LF become two spaces to keep a record on one physical line.
    EXPECT_EQ(answer(m_registry, input, Format::Csv),
              "verdict,number,operator,region,territory,tax_number,kind,timezone,operator_name\n"
              "Found,9161234567,\"ПАО \"\"МТС\"\"\",Москва,г. Москва,7740000076,mobile,"
              "Europe/Moscow,\"ПАО \"\"МТС\"\"\"\n"
              "NotFound,9000000000,,,,,mobile,,\n"
              "NoNumber,,,,,,,,\n"
              "Found,9516273840,\"Таб\tи  перевод\",R,T,2,mobile,,\"Таб\tи  перевод\"\n"
              "NoNumber,,,,,,,,\n");
    // JSON keeps the control characters, as four-digit hex escapes, and writes all nine keys even
    // when there is no number.
    EXPECT_EQ(answer(m_registry, input, Format::Jsonl),
              "{\"verdict\":\"Found\",\"number\":\"9161234567\",\"operator\":\"ПАО \\\"МТС\\\"\","
              "\"region\":\"Москва\",\"territory\":\"г. Москва\",\"tax_number\":\"7740000076\","
              "\"kind\":\"mobile\",\"timezone\":\"Europe/Moscow\",\"operator_name\":\"ПАО "
              "\\\"МТС\\\"\"}\n"
              "{\"verdict\":\"NotFound\",\"number\":\"9000000000\",\"operator\":\"\","
              "\"region\":\"\",\"territory\":\"\",\"tax_number\":\"\",\"kind\":\"mobile\","
              "\"timezone\":\"\",\"operator_name\":\"\"}\n"
              "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\",\"region\":\"\","
              "\"territory\":\"\",\"tax_number\":\"\",\"kind\":\"\",\"timezone\":\"\","
              "\"operator_name\":\"\"}\n"
              "{\"verdict\":\"Found\",\"number\":\"9516273840\",\"operator\":"
              "\"Таб\\u0009и\\u000d\\u000aперевод\",\"region\":\"R\",\"territory\":\"T\","
              "\"tax_number\":\"2\",\"kind\":\"mobile\",\"timezone\":\"\",\"operator_name\":"
              "\"Таб\\u0009и\\u000d\\u000aперевод\"}\n"
              "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\",\"region\":\"\","
              "\"territory\":\"\",\"tax_number\":\"\",\"kind\":\"\",\"timezone\":\"\","
              "\"operator_name\":\"\"}\n");
}

// One company under several spellings, told apart by nothing but its tax number: the name is
// the spelling on the most numbers, not on the most rows nor the first; among equals the first
// met, across files too; a row without a tax number is named as it is written.
TEST(RegistryOperatorName, IsTheSpellingOnTheMostNumbersOfItsTaxNumber) {
    // The first tax number has 1000 + 1000 numbers under one spelling and 100000 under another, so
    // the third row's spelling names all three rows. The second has 10 against 10, and the tie
    // goes to the first file. Rows without a tax number are not pooled: otherwise the 10000000
    // numbers of the 900 row would rename the 901 row.
    const std::shared_ptr<const AnswerSource> source = registryAnswersOf(
        read({"916;0000000;0000999;1000;ПАО \"Мобильные ТелеСистемы\";Москва;;7740000076\n"
              "916;0001000;0001999;1000;ПАО \"Мобильные ТелеСистемы\";Москва;;7740000076\n"
              "916;1000000;1099999;100000;ПАО \"МТС\";Москва;;7740000076\n"
              "977;0000000;0000009;10;ООО \"Т2 Мобайл\";Казань;;7743895280\n"
              "900;0000000;9999999;10000000;Без номера;Россия;;\n",
              "977;0000010;0000019;10;ООО \"Т2 МОБАЙЛ\";Казань;;7743895280\n"
              "901;0000000;0000000;1;Тоже без номера;Россия;;\n"}));
    const struct {
        const char* number;
        const char* name;
    } cases[] = {
        {"9160000001", "ПАО \"МТС\""},       {"9161000000", "ПАО \"МТС\""},
        {"9770000000", "ООО \"Т2 Мобайл\""}, {"9770000015", "ООО \"Т2 Мобайл\""},
        {"9000000000", "Без номера"},        {"9010000000", "Тоже без номера"},
    };
    for (const auto& c : cases) {
        const std::string line = answer(source, std::string(c.number) + "\n");
        // The operator name is the last field, so it is cut from after the last tab, together with
        // its newline.
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::string(c.name) + "\n") << c.number;
    }
}

// Rows of every kind as the four files give them: a 3xx row whose region names a town and its
// subject, an 800 row for the whole country, a 4xx Moscow row and an 8xx geographic row.
TEST(RegistryPlan, AnswersEveryKindWithItsZone) {
    registry::Registry registry;
    ASSERT_EQ(registry
                  .read("АВС/ DEF;От;До;Емкость;Оператор;Регион\n"
                        "301;2110000;2119999;10000;ПАО \"Ростелеком\";г. Улан-Удэ|Республика "
                        "Бурятия\n"
                        "800;5553535;5553535;1;ООО \"Бесплатно\";Российская Федерация\n"
                        "495;1230000;1239999;10000;ПАО \"МГТС\";г. Москва\n"
                        "843;2000000;2999999;1000000;ПАО \"Таттелеком\";Республика Татарстан\n"
                        "391;2000000;2999999;1000000;ПАО \"Ростелеком\";Красноярский край\n"
                        "804;3330000;3339999;10000;ООО \"Услуги\";Российская Федерация\n")
                  .outcome,
              registry::Outcome::Loaded);
    const std::shared_ptr<const AnswerSource> source = registryAnswersOf(std::move(registry));
    // The kind follows from the code, so 8001000000 is freephone although no row holds it. The
    // zone follows from the region and stays empty for the two rows that cover the whole country.
    // Digit grouping does not matter: +7 (3012) 11-22-33 is code 301 with 2112233, inside 2110000
    // to 2119999.
    EXPECT_EQ(answer(source,
                     "+7 (3012) 11-22-33\n8 800 555-35-35\n+7 495 123-45-67\n"
                     "8 (843) 200-00-00\n8 391 299 99 99\n8-804-333-00-00\n8 800 100 00 00\n"),
              "Found\t3012112233\tПАО \"Ростелеком\"\tг. Улан-Удэ|Республика Бурятия\t\t\t"
              "geographic\tAsia/Irkutsk\tПАО \"Ростелеком\"\n"
              "Found\t8005553535\tООО \"Бесплатно\"\tРоссийская Федерация\t\t\tfreephone\t\t"
              "ООО \"Бесплатно\"\n"
              "Found\t4951234567\tПАО \"МГТС\"\tг. Москва\t\t\tgeographic\tEurope/Moscow\t"
              "ПАО \"МГТС\"\n"
              "Found\t8432000000\tПАО \"Таттелеком\"\tРеспублика Татарстан\t\t\tgeographic\t"
              "Europe/Moscow\tПАО \"Таттелеком\"\n"
              "Found\t3912999999\tПАО \"Ростелеком\"\tКрасноярский край\t\t\tgeographic\t"
              "Asia/Krasnoyarsk\tПАО \"Ростелеком\"\n"
              "Found\t8043330000\tООО \"Услуги\"\tРоссийская Федерация\t\t\tnon-geographic\t\t"
              "ООО \"Услуги\"\n"
              "NotFound\t8001000000\t\t\t\t\tfreephone\n");
    // The cast reaches coverage() on RegistryAnswers and throws std::bad_cast if the source is of
    // another type. The four geographic rows are 301, 495, 843 and 391; the two without a single
    // zone are 800 and 804.
    EXPECT_EQ(coverageLine(dynamic_cast<const RegistryAnswers&>(*source).coverage()),
              "6 rows: 0 mobile, 4 geographic, 1 freephone, 1 non-geographic; 2 without a single "
              "time zone");
}

std::string numberText(long long n) {
    return std::to_string(n);
}

// Random blocks of every kind, many overlapping, some a single number, some at the ends of
// the number space: the answers must be those of walking the rows in order.
TEST(RegistryIndex, AnswersAsAWalkOfTheRowsAtEveryBoundaryAndOnRandomNumbers) {
    // The fixed seed and plain remainders repeat the same blocks with any standard library: the
    // standard fixes this engine's output, but not that of the distributions.
    std::mt19937_64 random(20260216);
    std::string file;
    std::vector<std::pair<std::string, std::string>> bounds;
    // Pads to seven digits, 42 to 0000042. A longer value would make the unsigned 7 - s.size()
    // wrap to a huge length.
    const auto seven = [](long long n) {
        std::string s = std::to_string(n);
        return std::string(7 - s.size(), '0') + s;
    };
    // Codes of every kind, crowded into a few so that blocks overlap.
    const int codes[] = {301, 343, 495, 499, 800, 804, 812, 900, 916, 999};
    for (int i = 0; i < 400; ++i) {
        // Every eleventh row takes code 300 or 999, and every thirteenth starts its block at 0.
        // Both meet at i = 143, which is odd, so that block starts at 3000000000, the lowest
        // number asked for.
        const int code = i % 11 == 0 ? (i % 2 ? 300 : 999) : codes[random() % std::size(codes)];
        const long long from = i % 13 == 0 ? 0 : static_cast<long long>(random() % 10'000'000);
        const long long length = random() % 4 == 0 ? 0 : static_cast<long long>(random() % 400'000);
        // The cut at 9999999 keeps a block within its code and its end within seven digits.
        const long long to = std::min(from + length, 9'999'999LL);
        // The name carries the row's index, so an answer tells which row gave it. With no tax
        // number, each row keeps its own name.
        file += std::to_string(code) + ";" + seven(from) + ";" + seven(to) + ";1;Оп " +
                std::to_string(i) + ";Р;;\n";
        bounds.emplace_back(std::to_string(code) + seven(from), std::to_string(code) + seven(to));
    }
    const std::shared_ptr<const AnswerSource> registry = registryAnswersOf(read({file}));
    ASSERT_EQ(registry->rows(), bounds.size());

    // A number the plan can hold: ten digits, the first 3, 4, 8 or 9.
    const auto planNumber = [](long long n) {
        // Drops neighbours outside the plan: 3000000000 - 1 begins with 2, and 9999999999 + 1 has
        // eleven digits.
        const std::string text = numberText(n);
        return text.size() == 10 && std::string_view("3489").find(text[0]) != std::string::npos;
    };
    std::set<std::string> numbers = {"3000000000", "9999999999"};
    for (const auto& [from, to] : bounds) {
        for (const std::string& bound : {from, to}) {
            const long long n = std::stoll(bound);
            for (const long long m : {n - 1, n, n + 1}) {
                if (planNumber(m)) {
                    numbers.insert(numberText(m));
                }
            }
        }
    }
    // The block ends give at most 400 * 2 * 3 + 2 = 2402 numbers, and random ones fill up the
    // rest. A repeat leaves the size unchanged, so the loop draws again.
    while (numbers.size() < 20000) {
        const long long code = codes[random() % std::size(codes)];
        const long long n = code * 10'000'000 + static_cast<long long>(random() % 10'000'000);
        if (planNumber(n)) {
            numbers.insert(numberText(n));
        }
    }
    const std::vector<std::string> sorted(numbers.begin(), numbers.end());
    // Holds, for the number at the same place in sorted, the index of the first row in bounds that
    // contains it, or a negative value if none does.
    const std::vector<int> expected = reference::firstRows(bounds, sorted);

    std::string input;
    for (const std::string& n : sorted) {
        input += n + "\n";
    }
    // Answers come back in input order, so line i belongs to sorted[i] and expected[i].
    std::istringstream answers(answer(registry, input));
    std::string line;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_TRUE(std::getline(answers, line));
        const int row = expected[i];
        const std::string kind(plan::kindName(plan::kindOfCode(std::stoi(sorted[i].substr(0, 3)))));
        ASSERT_EQ(line, row < 0 ? "NotFound\t" + sorted[i] + "\t\t\t\t\t" + kind
                                : "Found\t" + sorted[i] + "\tОп " + std::to_string(row) +
                                      "\tР\t\t\t" + kind + "\t\tОп " + std::to_string(row))
            << sorted[i];
    }
}

}  // namespace
