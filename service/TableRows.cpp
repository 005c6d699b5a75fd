/*
 * Reads delimited lines and writes them out again as CSV, each field followed by a comma so that
 * the caller can append its answer. The header has to come first: it settles the separator, the
 * index of the wanted column and the width that every later row is fitted to. Both paths write to
 * the output only after their checks pass, so a refused line adds nothing to it.
 */
#include "TableRows.h"

#include <array>
#include <charconv>

namespace service {

namespace {

// Counts separators outside quotes only: in "a,b";c;d the comma counts for nothing and ';' wins
// with 2. A doubled quote flips the state twice and so leaves it as it was.
char separatorOf(std::string_view header) {
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> kSeparators = {';', ',', '\t'};
    bool quoted = false;
    for (const char c : header) {
        if (c == '"') {
            quoted = !quoted;
        }
        for (std::size_t k = 0; k < kSeparators.size(); ++k) {
            counts[k] += !quoted && c == kSeparators[k];
        }
    }
    std::size_t best = 1;  // a header of one column: ',' is as good as any
    for (std::size_t k = 0; k < kSeparators.size(); ++k) {
        // Strictly more is needed, so a tie with ',' stays with ','.
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return kSeparators[best];
}

}  // namespace

// An empty line gives one empty field. With ';' as separator, x;"a;""b""" gives x and a;"b": the
// quoted ';' is kept and each doubled quote becomes one.
bool TableRows::split(std::string_view line) {
    m_fields.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        std::string& field = m_fields.back();
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == m_separator) {
            m_fields.emplace_back();
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else {
            field += c;  // a quote inside a bare field is a character, as spreadsheets read it
        }
    }
    return !quoted;
}

void TableRows::writeFields(std::string& out) const {
    for (const std::string& field : m_fields) {
        // Quotes are added by what the output needs, not by what the input had: a;"b,c" leaves as
        // a,"b,c", and a field holding ';' goes bare.
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
        } else {
            out += '"';
            for (const char c : field) {
                out.append(c == '"' ? 2 : 1, c);
            }
            out += '"';
        }
        out += ',';
    }
}

Status TableRows::header(std::string_view line, std::string& out) {
    if (line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);  // a spreadsheet's byte-order mark names no column
    }
    m_separator = separatorOf(line);
    if (!split(line)) {
        return Status::error("the header's last quoted field is not closed on its line");
    }
    std::size_t place = 0;
    const char* end = m_column.data() + m_column.size();
    // Only a text that is a number to its last character is a place: "2" gives index 1, while
    // "2nd" is looked up as a name. A column whose name is all digits can therefore be asked for
    // only by its place.
    if (const auto [stop, ec] = std::from_chars(m_column.data(), end, place);
        ec == std::errc() && stop == end) {
        if (place == 0 || place > m_fields.size()) {
            return Status::error("the header has " + std::to_string(m_fields.size()) +
                                 " columns: no column " + m_column);
        }
        m_index = place - 1;
    } else {
        std::size_t k = 0;
        // Of columns with the same name, the first is taken.
        while (k < m_fields.size() && m_fields[k] != m_column) {
            ++k;
        }
        if (k == m_fields.size()) {
            return Status::error("the header names no column " + m_column);
        }
        m_index = k;
    }
    m_width = m_fields.size();
    writeFields(out);
    return {};
}

Result<std::string_view> TableRows::row(std::string_view line, std::string& out) {
    if (!split(line)) {
        return Status::error("a quoted field is not closed on its line");
    }
    // The answers stay under their header: a short row is filled up, and a row closed by
    // separators loses the empty fields beyond the header's; others beyond it cannot be placed.
    while (m_fields.size() > m_width && m_fields.back().empty()) {
        m_fields.pop_back();
    }
    if (m_fields.size() > m_width) {
        return Status::error("the row has " + std::to_string(m_fields.size()) +
                             " fields, the header " + std::to_string(m_width));
    }
    m_fields.resize(m_width);
    writeFields(out);
    // The view points into m_fields, which the next split overwrites.
    return m_index < m_fields.size() ? std::string_view(m_fields[m_index]) : std::string_view();
}

}  // namespace service
