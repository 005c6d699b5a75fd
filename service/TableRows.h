#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace service {

// The lines of a table sent to be answered (CSV, its first line a header) whose one column holds
// the numbers: each answer is written after the row's own fields, so nothing of the row is
// lost. The separator is the header's commonest of ';', ',' and tab, as spreadsheets write
// either; the answers are CSV with ','. A quoted field may not span lines, and a row may not
// hold more fields than the header, bar empty ones at its end.
class TableRows {
  public:
    // `column`: its place, counted from 1, or its name in the header.
    explicit TableRows(std::string column) : m_column(std::move(column)) {}

    // Reads the header line and appends its fields, and the separator before the answers'
    // own header, to `out`. An error when no column is the one asked for.
    Status header(std::string_view line, std::string& out);
    // Appends the row's fields and the separator before its answer to `out`, and gives the
    // text of its column (empty where the row is shorter). Valid until the next row.
    Result<std::string_view> row(std::string_view line, std::string& out);

  private:
    // m_fields from `line`; false on a quote left open.
    bool split(std::string_view line);
    void writeFields(std::string& out) const;

    std::string m_column;
    std::size_t m_index = 0;
    // The header's fields.
    std::size_t m_width = 0;
    char m_separator = ',';
    std::vector<std::string> m_fields;
};

}  // namespace service
