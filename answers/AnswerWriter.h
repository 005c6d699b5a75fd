#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Format.h"
#include "NumberReader.h"

// Writes answer lines, one per text, in one of the formats: tab-separated, CSV (RFC 4180, a
// header row) or JSON lines. Every line is verdict, number and the columns the answers have;
// a tab or line break inside a value never splits a line. One writer serves every source of
// answers, so the formats read the same whatever answered.
class AnswerWriter {
  public:
    // `columns`: the names of the columns after the number. `tsvAlwaysFull`: tab-separated
    // lines carry every column whatever the verdict; otherwise they end after the values the
    // verdict has (a NoNumber line is the verdict alone).
    AnswerWriter(Format format, std::vector<std::string_view> columns, bool tsvAlwaysFull);

    // What opens the output: the CSV header row, or nothing. `withLine`: the row names the
    // column that withLine() adds.
    void header(std::string& out, bool withLine = false) const;

    // Appends what follows the number on a line that has values in the columns, up to and
    // with its line break; columns beyond the values given are empty. Callers may keep it and
    // pass it to line() for every such answer.
    void tail(std::span<const std::string_view> values, std::string& out) const;

    // One answer: `tail` made by tail(), or empty when the verdict has no values beyond the
    // number. The number is digits, or empty when there is none.
    void line(directory::Verdict verdict, std::string_view number, std::string_view tail,
              std::string& out) const;
    // The same with the values in the columns, for answers not worth keeping a tail for.
    // `plain`: the values are known to need no quoting or escaping here (isPlain()).
    void line(directory::Verdict verdict, std::string_view number,
              std::span<const std::string_view> values, std::string& out, bool plain = false) const;

    // Puts `line`, the input line an answer came from, at the end of the answer line that `out`
    // ends with: a column after the others ("line" in JSON, a number).
    void withLine(std::size_t line, std::string& out) const;

    // Whether a text is written as it stands in this format, with nothing to quote or
    // escape: callers that write the same texts again and again may ask once.
    bool isPlain(std::string_view text) const;

  private:
    void tail(std::span<const std::string_view> values, std::string& out, bool plain) const;
    void plainTail(std::span<const std::string_view> values, std::string& out) const;
    // How many columns a line with this many values writes.
    std::size_t columnsWritten(std::size_t values) const;
    // The verdict and the number.
    void head(directory::Verdict verdict, std::string_view number, std::string& out) const;
    void value(std::string_view text, std::string& out) const;

    Format m_format;
    std::vector<std::string_view> m_columns;
    bool m_tsvAlwaysFull;
    std::string m_emptyTail;
};

// The columns of the built-in directory's answers: operator, region, date, site and SMS links,
// logo, and the operator's one name, which is the operator as written: the directory spells
// each operator one way, and names no tax number to tell spellings apart.
inline constexpr std::array<std::string_view, 7> kDirectoryColumns = {
    "operator", "region", "date", "site", "sms", "logo", "operator_name"};
// The columns of a registry's answers: operator, region, territory, tax number, the number's
// kind, its block's time zone, and the operator's one name: of the spellings that rows with
// its tax number give, the one that covers the most numbers.
inline constexpr std::array<std::string_view, 7> kRegistryColumns = {
    "operator", "region", "territory", "tax_number", "kind", "timezone", "operator_name"};

AnswerWriter directoryAnswers(Format format);
AnswerWriter registryAnswers(Format format);
