/*
 * Feeds bytes to the registry reader and checks the rows kept, the lines skipped with their
 * reasons, and the outcome for the file as a whole. Two tables of cases drive it, one of files
 * that load and one of files that are refused. Each case runs twice: through read on the whole
 * text, against the values in the table, and through a temporary file and readFile with small
 * piece sizes, against what read gives. A case added to either table is therefore tested both
 * ways.
 */
#include "Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cp1251.h"

namespace registry {

// GoogleTest finds PrintTo through the namespace of the argument's type, so these two stand in
// registry and not with the tests. The brackets make empty fields and stray spaces visible in a
// failure.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.from.view() << ".." << r.to.view() << " [" << r.operatorName << "] [" << r.region
        << "] [" << r.territory << "] [" << r.taxNumber << "]";
}

void PrintTo(const Problem& p, std::ostream* os) {
    *os << p.line << ": " << p.reason;
}

}  // namespace registry

namespace {

using registry::Outcome;
using registry::Problem;
using registry::Row;

// The two headers end differently, this one in LF and the next in CR LF, so the cases built on
// them cover both.
constexpr const char* kHeader6 = "АВС/ DEF;От;До;Емкость;Оператор;Регион\n";
constexpr const char* kHeader8 = "АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\r\n";

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // ASCII letters and digits.
    const char* name;
    std::string bytes;
    // In file order, with both ends as full ten-digit numbers: 900;61999;62999 gives 9000061999 to
    // 9000062999, the lost zeros put back. Fields that a line does not have are empty.
    std::vector<Row> rows;
    std::vector<Problem> skipped = {};
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class Reading : public testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheRowsAndNamesTheLinesItSkipped) {
    const ReadCase& c = GetParam();
    registry::Registry registry;
    // A row read beforehand shows that a second read appends to what is there, and that
    // report.loaded counts only the rows of its own file.
    ASSERT_EQ(registry.read("999;0000000;0000000;1;Before;R\n").outcome, Outcome::Loaded);
    const registry::FileReport report = registry.read(c.bytes);
    // One good row is enough for Loaded; bad lines are only listed in skipped.
    EXPECT_EQ(report.outcome, Outcome::Loaded) << report.error;
    registry::Rows rows(registry.rows().begin(), registry.rows().end());
    // front() and erase() are undefined on an empty container, so the test has to stop here if
    // nothing was read.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().operatorName, "Before");
    rows.erase(rows.begin());  // rows are added after those read before
    EXPECT_EQ(rows, c.rows);
    // A last line without a line end counts as cut short when it has fewer fields than the rows: 2
    // fields where 8 are due are reported, but a complete line of six is loaded.
    EXPECT_EQ(report.skipped, c.skipped);
    EXPECT_EQ(report.loaded, c.rows.size());
}

// The bytes as a file of their own, gone with the test.
class TempFile {
  public:
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for files within one process.
    explicit TempFile(const std::string& bytes)
        : m_path(testing::TempDir() + "registry_" + std::to_string(getpid()) + "_" +
                 std::to_string(++s_count) + ".csv") {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is opened for reading. Binary mode keeps CR LF as given.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

  private:
    static inline int s_count = 0;
    std::string m_path;
};

// Read in pieces as small as a few bytes, so that pieces end on every line, the file must give
// what it gives read whole: the same rows, problems and outcome.
void expectPiecesReadAsWhole(const std::string& bytes) {
    registry::Registry whole;
    // The whole read is the yardstick, so refused files can be checked here in the same way as
    // loaded ones.
    const registry::FileReport expected = whole.read(bytes);
    const TempFile file(bytes);
    // A piece of 1 can part a CR LF, a doubled quote, the byte order mark or the two bytes of a
    // Cyrillic letter. The other sizes move the cuts to different places in the lines.
    for (const std::size_t piece : {1, 3, 7, 64}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        // Each size needs a new registry, since rows would otherwise pile up from one reading to
        // the next.
        registry::Registry pieces;
        const registry::FileReport report =
            pieces.readFile(file.path(), registry::Streams::Read, piece);
        EXPECT_EQ(report.outcome, expected.outcome);
        EXPECT_EQ(report.error, expected.error);
        EXPECT_EQ(report.skipped, expected.skipped);
        EXPECT_EQ(report.remarks, expected.remarks);
        EXPECT_EQ(report.loaded, expected.loaded);
        // Length and order must match too, not only the rows themselves.
        EXPECT_TRUE(std::ranges::equal(pieces.rows(), whole.rows()));
    }
}

TEST_P(Reading, GivesInPiecesWhatItGivesWhole) {
    expectPiecesReadAsWhole(GetParam().bytes);
}

// Without a byte order mark the encoding is settled line by line: a line that is not valid UTF-8
// is read as Windows-1251. With the mark, such a line is skipped. Header names match in any order
// and letter case, and a column of the file's own is ignored. Under a header the field count must
// match it; without one, 6 or 8 fields are taken by position. A separator closing the line adds no
// field, so a line ending in A;R; loads as six columns, but one ending in A;R;T has seven and is
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Registry, Reading,
    testing::Values(
        ReadCase{"SixColumnHeader",
                 std::string(kHeader6) + "916;0000000;0999999;1000000;ПАО \"МТС\";Москва\n",
                 {{"9160000000", "9160999999", "ПАО \"МТС\"", "Москва", "", ""}}},
        ReadCase{
            "EightColumnHeaderWithByteOrderMarkAndCrLf",
            "\xEF\xBB\xBF" + std::string(kHeader8) +
                "977;1230000;1239999;10000;ООО \"Т2 Мобайл\";Татарстан;г. Казань;7743895280\r\n",
            {{"9771230000", "9771239999", "ООО \"Т2 Мобайл\"", "Татарстан", "г. Казань",
              "7743895280"}}},
        // What a reader meets in a file still being written: its last line cut short.
        ReadCase{"LastLineCutShortWithoutHeader",
                 "916;0000000;0000009;10;A;R;T;123\n"
                 "977;0000000;0000009;10;B;Ростовская о",
                 {{"9160000000", "9160000009", "A", "R", "T", "123"}},
                 {{2, "cut short: 6 fields where the rows have 8, and no line end"}}},
        ReadCase{"LastLineCutShortUnderHeader",
                 std::string(kHeader8) + "916;0000000;0000009;10;A;R;T;123\r\n977;00000",
                 {{"9160000000", "9160000009", "A", "R", "T", "123"}},
                 {{3, "cut short: 2 fields where the rows have 8, and no line end"}}},
        ReadCase{"LastLineOfSixColumnsWithoutLineEnd",
                 "916;0000000;0000009;10;A;R\n977;0000000;0000009;10;B;R2",
                 {{"9160000000", "9160000009", "A", "R", "", ""},
                  {"9770000000", "9770000009", "B", "R2", "", ""}}},
        ReadCase{"NoHeaderByPosition",
                 "916;0000000;0000009;10;A;R\n"
                 "977;0000000;0000009;10;B;R2;T;123\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""},
                  {"9770000000", "9770000009", "B", "R2", "T", "123"}}},
        ReadCase{"ReorderedHeaderWithAColumnOfItsOwn",
                 "ИНН;регион;Примечание;до;ОПЕРАТОР;от;DEF;Ёмкость\n"
                 "7740000076;Москва;x;0999999;МТС;0000000;916;1000000\n",
                 {{"9160000000", "9160999999", "МТС", "Москва", "", "7740000076"}}},
        ReadCase{"WindowsCodePage",
                 text::cp1251FromUtf8("916;0000000;0000009;10;ОАО \"Вымпелком\";Москва\r\n"),
                 {{"9160000000", "9160000009", "ОАО \"Вымпелком\"", "Москва", "", ""}}},
        ReadCase{"ByteOrderMarkWithABrokenLine",
                 "\xEF\xBB\xBF"
                 "916;0000000;0000009;10;Оп\xFF;Москва\n"
                 "916;0000010;0000019;10;Оп;Москва\n",
                 {{"9160000010", "9160000019", "Оп", "Москва", "", ""}},
                 {{1, "not valid UTF-8"}}},
        ReadCase{"SpreadsheetDroppedTheZerosInFront",
                 std::string(kHeader6) + "900;61999;62999;1001;A;R\n916;0;9;10;B;R\n",
                 {{"9000061999", "9000062999", "A", "R", "", ""},
                  {"9160000000", "9160000009", "B", "R", "", ""}}},
        ReadCase{"SeparatorClosingEachLineWithoutAHeader",
                 "916;0000000;0000009;10;A;R;\r\n977;0000000;0000009;10;B;R2;T;123;\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""},
                  {"9770000000", "9770000009", "B", "R2", "T", "123"}}},
        ReadCase{"SeparatorClosingEachLineWithAHeader",
                 "АВС/ DEF;От;До;Емкость;Оператор;Регион;\n916;0000000;0000009;10;A;R;\n"
                 "916;0000010;0000019;10;B;R\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""},
                  {"9160000010", "9160000019", "B", "R", "", ""}}},
        ReadCase{"OneWindowsLineInAUtf8FileWithoutAMark",
                 std::string(kHeader6) + "916;0000000;0000009;10;Оп;Москва\n" +
                     text::cp1251FromUtf8("916;0000010;0000019;10;Второй;Казань\n") +
                     "916;0000020;0000029;10;Третий;Пермь\n",
                 {{"9160000000", "9160000009", "Оп", "Москва", "", ""},
                  {"9160000010", "9160000019", "Второй", "Казань", "", ""},
                  {"9160000020", "9160000029", "Третий", "Пермь", "", ""}}},
        ReadCase{"OneUtf8LineInAWindowsFile",
                 text::cp1251FromUtf8(std::string(kHeader6) + "916;0000000;0000009;10;Оп;Москва\n" +
                                      "916;0000020;0000029;10;Третий;Пермь\n") +
                     "916;0000010;0000019;10;Второй;Казань\n",
                 {{"9160000000", "9160000009", "Оп", "Москва", "", ""},
                  {"9160000020", "9160000029", "Третий", "Пермь", "", ""},
                  {"9160000010", "9160000019", "Второй", "Казань", "", ""}}},
        ReadCase{"QuotedAsSpreadsheetsSaveThem",
                 std::string(kHeader8) +
                     "\"977\";\"1230000\";\"1239999\";10000;\"ООО \"\"Т2 Мобайл\"\"\";"
                     "\"Казань; Челны\";\"две\r\nстроки\";  \"7743895280\"  \r\n"
                     "  977 ; 0000000 ;0000009; 10 ;  \"Оп\" ООО ; \"R\";;\n",
                 {{"9771230000", "9771239999", "ООО \"Т2 Мобайл\"", "Казань; Челны",
                   "две\r\nстроки", "7743895280"},
                  {"9770000000", "9770000009", "\"Оп\" ООО", "R", "", ""}}},
        ReadCase{"OutsideTheCodePageKeptAsWritten",
                 "916;0000000;0000009;10;Опера́тор 漢字 €;Ўзбекистон\n",
                 {{"9160000000", "9160000009", "Опера́тор 漢字 €", "Ўзбекистон", "", ""}}},
        ReadCase{"BlankLinesAndEmptyRowsPassQuietly",
                 std::string(kHeader6) + "\n;;;;;\r\n  \n916;0000000;0000009;10;A;R\n\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""}}},
        ReadCase{"EveryBadRowOnItsPhysicalLine",
                 std::string(kHeader6) +
                     "916;0000000;0000009;10;\"два\nстроки\";R\n"  // lines 2 and 3
                     "916;0000000;0000009;10;A\n"                  // 4
                     "91;0000000;0000009;10;A;R\n"                 // 5
                     "9a6;0000000;0000009;10;A;R\n"                // 6
                     "916;0000 00;0000009;10;A;R\n"                // 7
                     "916;0000000;00000090;10;A;R\n"               // 8
                     "916;0000010;0000009;10;A;R\n"                // 9
                     "916;0000000;0000009;10;A;R;T;1\n"            // 10
                     "916;0000010;0000010;1;B;R\n",                // 11
                 {{"9160000000", "9160000009", "два\nстроки", "R", "", ""},
                  {"9160000010", "9160000010", "B", "R", "", ""}},
                 {{4, "5 fields, expected 6"},
                  {5, "code '91' is not 3 digits"},
                  {6, "code '9a6' is not 3 digits"},
                  {7, "from '0000 00' is not a number of up to 7 digits"},
                  {8, "to '00000090' is not a number of up to 7 digits"},
                  {9, "from 0000010 is after to 0000009"},
                  {10, "8 fields, expected 6"}}},
        ReadCase{"ReasonsQuoteShortUtf8",
                 "\xEF\xBB\xBF" + std::string(kHeader6) +
                     "91\xFF;0000000;0000009;10;A;R\n"
                     "916;ноль-ноль-ноль-ноль-ноль;0000009;10;A;R\n"
                     "916;0000000;0000009;10;A;R\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""}},
                 {{2, "code '91я' is not 3 digits"},
                  {3, "from 'ноль-ноль-нол...' is not a number of up to 7 digits"}}},
        ReadCase{"WrongFieldCountWithoutAHeader",
                 "916;0000000;0000009;10;A;R;T\n916;0000000;0000009;10;A;R\n",
                 {{"9160000000", "9160000009", "A", "R", "", ""}},
                 {{1, "7 fields, expected 6 or 8"}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    // A std::string can hold zero bytes, but the Binary case must pass its length of 8, as the
    // literal alone would end at its first zero, after 5 bytes.
    std::string bytes;
    Outcome outcome;
    std::string error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusing : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refusing, AFileWithoutRowsIsAnErrorAndAddsNothing) {
    const RefusedCase& c = GetParam();
    registry::Registry registry;
    const registry::FileReport report = registry.read(c.bytes);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(report.error, c.error);
    // A refused file must leave the registry as it was, here empty.
    EXPECT_TRUE(registry.rows().empty());
}

// In pieces, the reader may have taken in part of a file before the reason to refuse it turns up;
// outcome, error text and rows must still be the same.
TEST_P(Refusing, RefusesInPiecesAsWhole) {
    expectPiecesReadAsWhole(GetParam().bytes);
}

// An empty file, a header alone and a file with only bad rows all end in NoRows. Binary content is
// NotText, and a header that lacks a needed column is BadHeader even though a data row follows it;
// that error names the line and the missing column.
INSTANTIATE_TEST_SUITE_P(
    Registry, Refusing,
    testing::Values(
        RefusedCase{"Empty", "", Outcome::NoRows, "no row could be read"},
        RefusedCase{"HeaderOnly", kHeader8, Outcome::NoRows, "no row could be read"},
        RefusedCase{"OnlyBadRows", "916;a;b;3;4;5\n", Outcome::NoRows, "no row could be read"},
        RefusedCase{"Binary", std::string("PK\x03\x04\x14\x00\x06\x00", 8), Outcome::NotText,
                    "not a text file"},
        RefusedCase{"HeaderWithoutOperator", "АВС/ DEF;От;До;Емкость;Регион\n916;0;0;0;R\n",
                    Outcome::BadHeader, "line 1: the header has no column 'Оператор'"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(Registry, AMissingFileCannotBeOpened) {
    registry::Registry registry;
    const registry::FileReport report =
        registry.readFile(testing::TempDir() + "no-such-registry.csv");
    EXPECT_EQ(report.outcome, Outcome::CannotOpen);
    // This is the C library's English text for a missing file, so the comparison relies on that
    // wording.
    EXPECT_EQ(report.error, "No such file or directory");
}

}  // namespace
