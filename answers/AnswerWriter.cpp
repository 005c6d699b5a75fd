/*
 * Turns answers into text lines appended to the caller's string. head() writes the verdict and
 * number, then tail() or a ready-made tail adds the columns and ends the line; withLine() may then
 * reopen that finished line for one more column. In JSON lines head() leaves the object open, so a
 * tail must follow before anything else is written. The writer's fields are set in the constructor
 * and only read afterwards, which lets callers keep a tail and use it again.
 */
#include "AnswerWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "Json.h"
#include "SpecialCharacters.h"

namespace {

constexpr std::array<std::string_view, 2> kFirstColumns = {"verdict", "number"};

}  // namespace

AnswerWriter::AnswerWriter(Format format, std::vector<std::string_view> columns, bool tsvAlwaysFull)
    : m_format(format), m_columns(std::move(columns)), m_tsvAlwaysFull(tsvAlwaysFull) {
    if (m_format == Format::Tsv && !m_tsvAlwaysFull) {
        m_emptyTail.push_back('\n');
    } else {
        // As many empty values as columns, so a line without values still gets every separator or
        // key: seven columns in CSV give seven commas and the line break.
        tail(std::vector<std::string_view>(m_columns.size()), m_emptyTail);
    }
}

void AnswerWriter::header(std::string& out, bool withLine) const {
    if (m_format != Format::Csv) {
        return;
    }
    for (const std::string_view name : kFirstColumns) {
        out.append(name).push_back(',');
    }
    for (const std::string_view name : m_columns) {
        out.append(name).push_back(',');
    }
    if (withLine) {
        out.append("line,");
    }
    // Every name put a comma after itself, and the last comma becomes the line break. There is
    // always one, as the first two columns are written unconditionally.
    out.back() = '\n';
}

void AnswerWriter::withLine(std::size_t line, std::string& out) const {
    const std::string number = std::to_string(line);
    switch (m_format) {
        case Format::Tsv:
            // The line break is overwritten by the separator, so `out` must end with a whole line.
            // On a short line the number comes right after the last value, not in a fixed column.
            out.back() = '\t';
            out.append(number).push_back('\n');
            return;
        case Format::Csv:
            out.back() = ',';
            out.append(number).push_back('\n');
            return;
        case Format::Jsonl:
            out.resize(out.size() - 2);  // "}\n"
            out.append(",\"line\":").append(number).append("}\n");
            return;
    }
}

void AnswerWriter::value(std::string_view text, std::string& out) const {
    switch (m_format) {
        case Format::Tsv:
            // Wider than what is replaced below: a text with some other control character takes
            // the loop and comes out unchanged.
            if (!anyOf(text, [](unsigned char c) { return unsigned{c < 0x20}; })) {
                out.append(text);
                return;
            }
            for (const char c : text) {
                out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
            }
            return;
        case Format::Csv:
            // Quoted only where it must be; a line break becomes a space, so that one text
            // stays one line for line-based tools.
            if (!anyOf(text, [](unsigned char c) {
                    return unsigned{c == ','} | unsigned{c == '"'} | unsigned{c == '\r'} |
                           unsigned{c == '\n'};
                })) {
                out.append(text);
                return;
            }
            // Inner quotes are doubled, so say "hi" is written as "say ""hi""". A CR LF pair
            // becomes two spaces.
            out.push_back('"');
            for (const char c : text) {
                if (c == '"') {
                    out.push_back('"');
                }
                out.push_back(c == '\r' || c == '\n' ? ' ' : c);
            }
            out.push_back('"');
            return;
        case Format::Jsonl:
            appendJsonString(text, out);
            return;
    }
}

// These tests must cover at least what value() and appendJsonString() change, since tail() writes
// values called plain without looking at them again.
bool AnswerWriter::isPlain(std::string_view text) const {
    switch (m_format) {
        case Format::Tsv:
            return !anyOf(text, [](unsigned char c) { return unsigned{c < 0x20}; });
        case Format::Csv:
            return !anyOf(text, [](unsigned char c) {
                return unsigned{c == ','} | unsigned{c == '"'} | unsigned{c == '\r'} |
                       unsigned{c == '\n'};
            });
        case Format::Jsonl:
            return !anyOf(text, [](unsigned char c) {
                return unsigned{c == '"'} | unsigned{c == '\\'} | unsigned{c < 0x20} |
                       unsigned{c == 0x7F};
            });
    }
    return false;
}

void AnswerWriter::tail(std::span<const std::string_view> values, std::string& out) const {
    tail(values, out, false);
}

std::size_t AnswerWriter::columnsWritten(std::size_t values) const {
    // Tab-separated lines that need not be full end after the values given.
    return m_format == Format::Tsv && !m_tsvAlwaysFull ? std::min(values, m_columns.size())
                                                       : m_columns.size();
}

// Values that need nothing done to them, separated, in one copy each.
void AnswerWriter::plainTail(std::span<const std::string_view> values, std::string& out) const {
    const std::size_t columns = columnsWritten(values.size());
    // One separator a column and the line break. With the text sizes added this is the exact
    // length, which the unchecked pointer writes below rely on: seven columns holding 20 bytes
    // take 28.
    std::size_t size = columns + 1;
    for (std::size_t i = 0; i < columns && i < values.size(); ++i) {
        size += values[i].size();
    }
    const std::size_t at = out.size();
    // Growing may move the string, so the pointer is taken after it, and the values must not be
    // views into `out`.
    out.resize(at + size);
    char* p = out.data() + at;
    const char separator = m_format == Format::Tsv ? '\t' : ',';
    for (std::size_t i = 0; i < columns; ++i) {
        *p++ = separator;
        // An empty view may point nowhere, which memcpy must not be given even for no bytes.
        if (i < values.size() && !values[i].empty()) {
            std::memcpy(p, values[i].data(), values[i].size());
            p += values[i].size();
        }
    }
    *p = '\n';
}

void AnswerWriter::tail(std::span<const std::string_view> values, std::string& out,
                        bool plain) const {
    // JSON lines need a key and quotes round each value, so they take the loop even when plain.
    if (plain && m_format != Format::Jsonl) {
        plainTail(values, out);
        return;
    }
    const std::size_t columns = columnsWritten(values.size());
    for (std::size_t i = 0; i < columns; ++i) {
        const std::string_view v = i < values.size() ? values[i] : std::string_view();
        switch (m_format) {
            case Format::Tsv:
                out.push_back('\t');
                break;
            case Format::Csv:
                out.push_back(',');
                break;
            case Format::Jsonl:
                out.append(",\"").append(m_columns[i]).append("\":");
                break;
        }
        if (!plain) {
            value(v, out);
        } else if (m_format == Format::Jsonl) {
            out.append(1, '"').append(v).append(1, '"');
        } else {
            out.append(v);
        }
    }
    out.append(m_format == Format::Jsonl ? "}\n" : "\n");
}

void AnswerWriter::line(directory::Verdict verdict, std::string_view number,
                        std::span<const std::string_view> values, std::string& out,
                        bool plain) const {
    head(verdict, number, out);
    tail(values, out, plain);
}

void AnswerWriter::line(directory::Verdict verdict, std::string_view number, std::string_view tail,
                        std::string& out) const {
    head(verdict, number, out);
    // What tail() makes holds at least a line break, so an empty tail can only mean that there are
    // no values.
    out.append(tail.empty() ? std::string_view(m_emptyTail) : tail);
}

void AnswerWriter::head(directory::Verdict verdict, std::string_view number,
                        std::string& out) const {
    const std::string_view name = directory::verdictName(verdict);
    switch (m_format) {
        case Format::Tsv:
            out.append(name);
            // Without a number a short line is the verdict alone, with no trailing tab; a full
            // line keeps the empty number's place, so that later columns stay aligned.
            if (m_tsvAlwaysFull || !number.empty()) {
                out.append(1, '\t').append(number);
            }
            break;
        case Format::Csv:
            out.append(name).append(1, ',').append(number);
            break;
        case Format::Jsonl:
            // The closing brace comes with the tail. The number goes in unescaped, which is right
            // as long as it is digits or empty.
            out.append("{\"verdict\":\"")
                .append(name)
                .append("\",\"number\":\"")
                .append(number)
                .append(1, '"');
            break;
    }
}

AnswerWriter directoryAnswers(Format format) {
    return AnswerWriter(format, {kDirectoryColumns.begin(), kDirectoryColumns.end()}, true);
}

AnswerWriter registryAnswers(Format format) {
    return AnswerWriter(format, {kRegistryColumns.begin(), kRegistryColumns.end()}, false);
}
