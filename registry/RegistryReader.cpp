#include "RegistryReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "Cp1251.h"

namespace registry {
namespace {

enum Column { kCode, kFrom, kTo, kOperator, kRegion, kTerritory, kTaxNumber, kColumnCount };

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool isDigits(std::string_view s, std::size_t count) {
    return s.size() == count &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t min = 0;
        if ((lead & 0xE0) == 0xC0) {
            len = 2, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            len = 3, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            len = 4, min = 0x10000;
        } else {
            return false;
        }
        if (i + len > text.size()) {
            return false;
        }
        char32_t cp = lead & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

// A value as a reason may quote it: short, on one line.
std::string shown(std::string_view value) {
    std::string s;
    for (const char c : value.substr(0, 24)) {
        s.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    }
    // Never cut a character in half.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) {
        s.pop_back();
    }
    if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) {
        s.pop_back();
    }
    return "'" + s + (value.size() > 24 ? "...'" : "'");
}

// Which column a header name means: the names as published, in any case, blanks ignored,
// Ё as Е; a name we do not know is a column we do not read.
std::optional<Column> columnOf(std::string_view utf8Name) {
    std::string name;
    for (const char c : directory::Cp1251FromUtf8(utf8Name)) {
        if (isBlank(c)) {
            continue;
        }
        const auto lower = directory::Cp1251ToLower(static_cast<unsigned char>(c));
        name.push_back(lower == 0xB8 ? '\xE5' : static_cast<char>(lower));  // ё
    }
    const auto is = [&](std::string_view utf8) { return name == directory::Cp1251FromUtf8(utf8); };
    const auto has = [&](std::string_view utf8) {
        return name.find(directory::Cp1251FromUtf8(utf8)) != std::string::npos;
    };
    if (has("def") || has("abc") || has("авс") || is("код")) {
        return kCode;
    }
    if (is("от")) {
        return kFrom;
    }
    if (is("до")) {
        return kTo;
    }
    if (is("оператор")) {
        return kOperator;
    }
    if (is("регион")) {
        return kRegion;
    }
    if (name.starts_with(directory::Cp1251FromUtf8("территория"))) {
        return kTerritory;
    }
    if (is("инн")) {
        return kTaxNumber;
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "АВС/ DEF", "От", "До", "Оператор", "Регион", "Территория ГАР", "ИНН"};

// Splits the text into records of fields: ';' between fields, LF (or CR LF) between records.
// A field that opens with a quote and closes with one right before a separator is read the
// way spreadsheets write it ("" for a quote, ';' and line breaks inside); any other field is
// taken as it stands, quotes and all, which is how the regulator publishes names.
class Records {
  public:
    explicit Records(std::string_view text) : m_text(text), m_lastQuote(text.rfind('"')) {}

    // The next record, or false at the end. `line` is the physical line it starts on.
    bool next(std::vector<std::string>& fields, std::size_t& line) {
        if (m_pos >= m_text.size()) {
            return false;
        }
        fields.clear();
        line = m_line;
        while (true) {
            fields.emplace_back();
            const char end = field(fields.back());
            if (end != ';') {
                return true;
            }
        }
    }

  private:
    // Reads one field into `value`; answers what ended it: ';', '\n' or 0 at the end.
    char field(std::string& value) {
        std::size_t start = m_pos;
        while (start < m_text.size() && isBlank(m_text[start])) {
            ++start;
        }
        if (start < m_text.size() && m_text[start] == '"' && quoted(start + 1, value)) {
            return separator();
        }
        const std::size_t end = std::min(m_text.find_first_of(";\n", start), m_text.size());
        value.assign(trimmed(m_text.substr(start, end - start)));
        m_pos = end;
        return separator();
    }

    // A quoted field from just after its opening quote. False, and nothing moved, when the
    // closing quote is not followed by a separator: then the field was not quoted after all.
    bool quoted(std::size_t from, std::string& value) {
        if (m_lastQuote == std::string_view::npos || from > m_lastQuote) {
            return false;
        }
        std::string content;
        std::size_t lines = 0;
        std::size_t pos = from;
        while (true) {
            const std::size_t quote = m_text.find('"', pos);
            if (quote == std::string_view::npos) {
                return false;
            }
            const std::string_view piece = m_text.substr(pos, quote - pos);
            lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
            content.append(piece);
            if (quote + 1 < m_text.size() && m_text[quote + 1] == '"') {
                content.push_back('"');
                pos = quote + 2;
                continue;
            }
            std::size_t after = quote + 1;
            while (after < m_text.size() && isBlank(m_text[after])) {
                ++after;
            }
            if (after < m_text.size() && m_text[after] == '\r' &&
                (after + 1 == m_text.size() || m_text[after + 1] == '\n')) {
                ++after;
            }
            if (after < m_text.size() && m_text[after] != ';' && m_text[after] != '\n') {
                return false;
            }
            value.assign(trimmed(content));
            m_line += lines;
            m_pos = after;
            return true;
        }
    }

    char separator() {
        if (m_pos >= m_text.size()) {
            return 0;
        }
        const char c = m_text[m_pos++];
        if (c == '\n') {
            ++m_line;
        }
        return c;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    // Past the last quote no quoted field can close: a field opening there is bare at once,
    // so that many unclosed quotes do not make the reading quadratic.
    std::size_t m_lastQuote;
};

}  // namespace

FileReport ReadRegistry(std::string_view bytes, std::vector<Row>& rows) {
    FileReport report;
    if (bytes.find('\0') != std::string_view::npos) {
        report.status = Status::NotText;
        report.error = "not a text file";
        return report;
    }
    std::string converted;
    std::string_view text = bytes;
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    } else if (!validUtf8(text)) {
        converted = directory::Utf8FromCp1251(text);
        text = converted;
        report.cp1251 = true;
    }

    // Without a header the columns stand in the published order, with or without the last two.
    std::array<std::size_t, kColumnCount> at = {0, 1, 2, 4, 5, 6, 7};
    std::size_t fieldCount = 0;  // 0: six or eight

    const std::size_t firstRow = rows.size();
    Records records(text);
    std::vector<std::string> fields;
    std::size_t line = 0;
    bool first = true;
    while (records.next(fields, line)) {
        if (std::all_of(fields.begin(), fields.end(),
                        [](const std::string& f) { return f.empty(); })) {
            continue;  // a blank line, or one a spreadsheet left with only separators
        }
        if (std::exchange(first, false) && !fields[0].empty() &&
            !std::all_of(fields[0].begin(), fields[0].end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            report.header = true;
            fieldCount = fields.size();
            std::array<bool, kColumnCount> found{};
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (const std::optional<Column> c = columnOf(fields[i]); c && !found[*c]) {
                    found[*c] = true;
                    at[*c] = i;
                }
            }
            for (const Column c : {kCode, kFrom, kTo, kOperator, kRegion}) {
                if (!found[c]) {
                    report.status = Status::BadHeader;
                    report.error = "line " + std::to_string(line) + ": the header has no column '" +
                                   std::string(kColumnNames[c]) + "'";
                    return report;
                }
            }
            for (const Column c : {kTerritory, kTaxNumber}) {
                if (!found[c]) {
                    at[c] = fieldCount;  // absent: read as empty
                }
            }
            continue;
        }

        const auto skip = [&](std::string reason) {
            report.skipped.push_back({line, std::move(reason)});
        };
        if (fieldCount != 0 ? fields.size() != fieldCount
                            : fields.size() != 6 && fields.size() != 8) {
            skip(std::to_string(fields.size()) + " fields, expected " +
                 (fieldCount != 0 ? std::to_string(fieldCount) : std::string("6 or 8")));
            continue;
        }
        const std::string& code = fields[at[kCode]];
        const std::string& from = fields[at[kFrom]];
        const std::string& to = fields[at[kTo]];
        if (!isDigits(code, 3)) {
            skip("code " + shown(code) + " is not 3 digits");
            continue;
        }
        if (!isDigits(from, 7)) {
            skip("from " + shown(from) + " is not 7 digits");
            continue;
        }
        if (!isDigits(to, 7)) {
            skip("to " + shown(to) + " is not 7 digits");
            continue;
        }
        if (from > to) {
            skip("from " + from + " is after to " + to);
            continue;
        }
        const auto text = [&](Column c) {
            return at[c] < fields.size() ? std::move(fields[at[c]]) : std::string();
        };
        if (code[0] != '9') {
            ++report.outsideMobile;
        }
        rows.push_back({code + from, code + to, text(kOperator), text(kRegion), text(kTerritory),
                        text(kTaxNumber)});
    }
    report.loaded = rows.size() - firstRow;
    if (report.loaded == 0) {
        report.status = Status::NoRows;
        report.error = "no row could be read";
    } else {
        report.status = Status::Loaded;
    }
    return report;
}

FileReport ReadRegistryFile(const std::string& path, std::vector<Row>& rows) {
    FileReport report;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        report.status = Status::CannotOpen;
        report.error = std::strerror(errno);
        return report;
    }
    std::string bytes;
    std::array<char, 1 << 16> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        bytes.append(buffer.data(), n);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        report.status = Status::CannotOpen;
        report.error = std::strerror(error);
        return report;
    }
    return ReadRegistry(bytes, rows);
}

}  // namespace registry
