/*
 * Checks the HTML the page shows for an answer and the tables that get answers added to their
 * rows. Answers are built by hand, with values listed in the order of the columns passed beside
 * them, and the time is an argument, so nothing depends on the clock. Tables go through TableRows
 * line by line: the header must come first, because it settles the separator and the column that
 * the rows are read by. The time zone checks use the system's own zone data and are skipped where
 * it is absent.
 */
#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "AnswerWriter.h"
#include "Page.h"
#include "TableRows.h"

namespace {

using directory::Verdict;

// appendEscapedHtml() adds to the string it is given, so it starts from an empty one here.
std::string escaped(std::string_view text) {
    std::string out;
    service::appendEscapedHtml(text, out);
    return out;
}

TEST(Page, RegistryTextsBecomeTextNeverMarkup) {
    EXPECT_EQ(escaped(R"(<img src=x onerror=alert(1)>)"), "&lt;img src=x onerror=alert(1)&gt;");
    EXPECT_EQ(escaped(R"(ПАО "МТС" & 'Ко')"), "ПАО &quot;МТС&quot; &amp; &#39;Ко&#39;");

    // Must outlive the Answer below, which is given the array and not copies made for it. The
    // first two values try to open a tag and to break out of an attribute.
    const std::array<std::string_view, 6> values = {
        "<script>alert(1)</script>", "\"><b>", "", "7740000076", "mobile", "Europe/Moscow"};
    const Answer found{.verdict = Verdict::Found, .number = "9161234567", .values = values};
    // A fixed time of 0; what this test looks for does not depend on it.
    const std::string html = service::answerHtml(found, kRegistryColumns, 0);
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << html;
    // A territory left empty is not shown at all.
    EXPECT_EQ(html.find("Территория"), std::string::npos) << html;
}

TEST(Page, AnswersReadAsTheWindowShowsThem) {
    const std::array<std::string_view, 6> values = {"ПАО \"МегаФон\"", "Красноярский край", "", "",
                                                    "mobile",          "Asia/Krasnoyarsk"};
    // 23:30 UTC is 6:30 in Krasnoyarsk: too early to call.
    const std::time_t lateInUtc = 23 * 3600 + 30 * 60;
    const std::string found =
        service::answerHtml({.verdict = Verdict::Found, .number = "9135300000", .values = values},
                            kRegistryColumns, lateInUtc);
    // The ten digits are grouped as 3, 3 and 4 after the country code, and "mobile" is shown by
    // its Russian word.
    EXPECT_NE(found.find("<dd class=\"phone\">+7 913 530 0000</dd>"), std::string::npos) << found;
    EXPECT_NE(found.find("ПАО &quot;МегаФон&quot;"), std::string::npos) << found;
    EXPECT_NE(found.find("<dd>мобильный</dd>"), std::string::npos) << found;
    EXPECT_NE(found.find("6:30, <span class=\"bad\">неудобное время для звонка</span>"),
              std::string::npos)
        << found;

    // Just the kind of number is known. Without a zone there is no local time to show, so that row
    // must be missing.
    const std::array<std::string_view, 6> kindOnly = {"", "", "", "", "freephone", ""};
    const std::string notFound = service::answerHtml(
        {.verdict = Verdict::NotFound, .number = "8001234567", .values = kindOnly},
        kRegistryColumns, 0);
    EXPECT_NE(notFound.find("+7 8001234567</dd>"), std::string::npos) << notFound;
    EXPECT_NE(notFound.find("Неизвестный оператор (или некорректный номер телефона)"),
              std::string::npos);
    EXPECT_EQ(notFound.find("Местное время"), std::string::npos) << notFound;

    // Compared whole: without a number there is nothing but the message, so the other members can
    // stay unset.
    EXPECT_EQ(service::answerHtml({.verdict = Verdict::NoNumber}, kRegistryColumns, 0),
              "<p class=\"message\">Указан некорректный номер телефона</p>");

    // The built-in directory's links are links, but only to web addresses.
    const std::array<std::string_view, 6> links = {
        "ОАО \"МТС\"", "Москва", "03.06.2002", "http://www.mts.ru/", "javascript:alert(1)", "2"};
    // The same function with the other set of columns: dates are shown as they stand, and a value
    // becomes a link only if it looks like a web address.
    const std::string directory = service::answerHtml(
        {.verdict = Verdict::Found, .number = "9160000000", .values = links}, kDirectoryColumns, 0);
    EXPECT_NE(directory.find("href=\"http://www.mts.ru/\""), std::string::npos) << directory;
    EXPECT_EQ(directory.find("href=\"javascript"), std::string::npos) << directory;
    EXPECT_NE(directory.find("<dd>03.06.2002</dd>"), std::string::npos) << directory;
}

TEST(Page, SteadyOffsetsFromTheSystemsZones) {
    // UTC is found wherever zone data is installed, so failing to find it means there is none and
    // the cases below would say nothing.
    if (!service::steadyOffset("UTC")) {
        GTEST_SKIP() << "no tzdata on this machine";
    }
    // Offsets are in seconds, positive to the east: 5 * 3600 + 1800 = 19800 is 5:30 ahead. Names
    // that are paths give no offset, just as unknown zones do.
    const struct {
        std::string_view zone;
        std::optional<long> offset;
    } cases[] = {
        {"Europe/Moscow", 3 * 3600},
        {"Asia/Krasnoyarsk", 7 * 3600},
        {"Europe/Kaliningrad", 2 * 3600},
        {"Asia/Kolkata", 5 * 3600 + 1800},
        {"America/Noronha", -2 * 3600},
        // Daylight time: the offset changes over the year, so none is given.
        {"Europe/Berlin", std::nullopt},
        {"Nowhere/Atlantis", std::nullopt},
        {"../../etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service::steadyOffset(c.zone), c.offset) << c.zone;
    }
}

// The rows a table gets back, header first, with a stand-in answer "|TEXT" after each row.
std::string tableAnswers(std::string column, std::initializer_list<std::string_view> lines,
                         std::string* error = nullptr) {
    // The column is a name or a number counted from 1. It can be checked only against a header, so
    // making the table does not fail.
    service::TableRows table(std::move(column));
    std::string out;
    bool first = true;
    for (const std::string_view line : lines) {
        if (first) {
            const Status status = table.header(line, out);
            // A caller that expects a refusal must pass error, because it is written to without a
            // test for null.
            if (!status) {
                *error = status.message();
                return out;
            }
            // header() leaves a comma after the last field, so the title of the added column can
            // follow directly. row() does the same for the answer.
            out += "answers\n";
            first = false;
            continue;
        }
        // Writes the row's fields to out and returns the text of the chosen column, which is
        // copied into out before the next row is read.
        const Result<std::string_view> text = table.row(line, out);
        if (!text) {
            *error = text.status().message();
            return out;
        }
        out += "|" + std::string(*text) + "\n";
    }
    return out;
}

TEST(Page, TableRowsKeepTheirFieldsBesideTheAnswers) {
    // The quoted field keeps its semicolon and its doubled quotes. A short row is filled up with
    // empty fields; the two extra fields of the last row are empty and are dropped.
    EXPECT_EQ(
        tableAnswers("2", {"имя;телефон;заметка", "Иван;8 916 123-45-67;\"да; \"\"важно\"\"\"",
                           "Пётр;9135300000", "Анна;916;x;;"}),
        "имя,телефон,заметка,answers\n"
        "Иван,8 916 123-45-67,\"да; \"\"важно\"\"\",|8 916 123-45-67\n"
        "Пётр,9135300000,,|9135300000\n"
        "Анна,916,x,|916\n");
    // By name, with a spreadsheet's byte-order mark and tabs; commas inside stay one field.
    EXPECT_EQ(tableAnswers("phone", {"\xEF\xBB\xBFphone\tcity", "916 123,45\tОмск"}),
              "phone,city,answers\n\"916 123,45\",Омск,|916 123,45\n");
    // One column: the whole line.
    EXPECT_EQ(tableAnswers("1", {"номер", "+7 916 123-45-67"}),
              "номер,answers\n+7 916 123-45-67,|+7 916 123-45-67\n");

    // Numbers run from 1 to the header's 3 columns, so 0 and 4 both fail. An extra field that is
    // not empty is refused, unlike the empty ones above, since dropping it would lose data.
    const struct {
        std::string column;
        std::initializer_list<std::string_view> lines;
        std::string_view error;
    } refused[] = {
        {"4", {"a;b;c"}, "the header has 3 columns: no column 4"},
        {"0", {"a;b;c"}, "the header has 3 columns: no column 0"},
        {"телефон", {"a;b;c"}, "the header names no column телефон"},
        {"1", {"a;b", "1;\"open"}, "a quoted field is not closed on its line"},
        {"1", {"a;b", "1;2;3"}, "the row has 3 fields, the header 2"},
    };
    for (const auto& c : refused) {
        std::string error;
        // The text returned is of no interest here, only the message left in error.
        tableAnswers(c.column, c.lines, &error);
        EXPECT_EQ(error, c.error) << c.column;
    }
}

}  // namespace
