#pragma once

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
    // lines carry every column whatever the verdict; otherwise they end after the last value
    // the verdict has (a NoNumber line is the verdict alone).
    AnswerWriter(Format format, std::vector<std::string_view> columns, bool tsvAlwaysFull);

    // What opens the output: the CSV header row, or nothing.
    void header(std::string& out) const;

    // Appends what follows the number on a line that has values in the columns, up to and
    // with its line break. Callers may keep it and pass it to line() for every such answer.
    void tail(std::span<const std::string_view> values, std::string& out) const;

    // One answer: `tail` made by tail(), or empty when the verdict has no values beyond the
    // number. The number is digits, or empty when there is none.
    void line(directory::Verdict verdict, std::string_view number, std::string_view tail,
              std::string& out) const;
    // The same with the values in the columns, for answers not worth keeping a tail for.
    void line(directory::Verdict verdict, std::string_view number,
              std::span<const std::string_view> values, std::string& out) const;

  private:
    // The verdict and the number.
    void head(directory::Verdict verdict, std::string_view number, std::string& out) const;
    void value(std::string_view text, std::string& out) const;

    Format m_format;
    std::vector<std::string_view> m_columns;
    bool m_tsvAlwaysFull;
    std::string m_emptyTail;
};

// The answers of the built-in directory: operator, region, date, site and SMS links, logo.
AnswerWriter directoryAnswers(Format format);
// The answers of a registry: operator, region, territory, tax number.
AnswerWriter registryAnswers(Format format);
