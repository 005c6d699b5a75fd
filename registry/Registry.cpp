#include "Registry.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

#include "Blanks.h"
#include "Cp1251.h"
#include "Status.h"
#include "Utf8.h"

namespace registry {
namespace {

enum Column { kCode, kFrom, kTo, kOperator, kRegion, kTerritory, kTaxNumber, kColumnCount };

constexpr std::string_view kBom = "\xEF\xBB\xBF";

using text::isBlank;

// A field's text: without the blanks around it, nor the CR of a CR LF line end.
std::string_view fieldText(std::string_view s) {
    if (s.ends_with('\r')) {
        s.remove_suffix(1);
    }
    return text::trimmed(s);
}

bool isDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDigits(std::string_view s, std::size_t count) {
    return s.size() == count && isDigits(s);
}

// A value as a reason may quote it: short, on one line.
std::string shown(std::string_view value) {
    constexpr std::size_t kLongest = 24;
    std::size_t end = std::min(value.size(), kLongest);
    // Never cut a character in half.
    while (end < value.size() && end > 0 &&
           (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
        --end;
    }
    std::string s = text::repairedUtf8(value.substr(0, end));
    std::replace_if(
        s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return "'" + s + (end < value.size() ? "...'" : "'");
}

// Which column a header name means: the names as published, in any case, blanks ignored,
// Ё as Е; a name we do not know is a column we do not read.
std::optional<Column> columnOf(std::string_view utf8Name) {
    std::string name;
    for (const char c : text::cp1251FromUtf8(utf8Name)) {
        if (isBlank(c)) {
            continue;
        }
        const auto lower = text::cp1251ToLower(static_cast<unsigned char>(c));
        name.push_back(lower == 0xB8 ? '\xE5' : static_cast<char>(lower));  // ё
    }
    const auto is = [&](std::string_view utf8) { return name == text::cp1251FromUtf8(utf8); };
    const auto has = [&](std::string_view utf8) {
        return name.find(text::cp1251FromUtf8(utf8)) != std::string::npos;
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
    if (name.starts_with(text::cp1251FromUtf8("территория"))) {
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

    // The next record, or false at the end. `line` is the physical line it starts on. The
    // fields are views into the text, or into the record's own copies where quotes were
    // doubled; they last until the next call.
    bool next(std::vector<std::string_view>& fields, std::size_t& line) {
        if (m_pos >= m_text.size()) {
            return false;
        }
        fields.clear();
        m_unquoted.clear();
        line = m_line;
        std::size_t lineEnd = lineEndFrom(m_pos);
        while (true) {
            std::size_t start = m_pos;
            while (start < lineEnd && isBlank(m_text[start])) {
                ++start;
            }
            std::string_view value;
            if (start < lineEnd && m_text[start] == '"' && quoted(start + 1, value)) {
                if (m_pos > lineEnd) {
                    lineEnd = lineEndFrom(m_pos);
                }
            } else {
                const std::string_view rest = m_text.substr(start, lineEnd - start);
                const std::size_t end = std::min(rest.find(';'), rest.size());
                value = fieldText(rest.substr(0, end));
                m_pos = start + end;
            }
            fields.push_back(value);
            if (m_pos >= m_text.size()) {
                return true;
            }
            if (m_text[m_pos++] == '\n') {
                ++m_line;
                return true;
            }
        }
    }

  private:
    std::size_t lineEndFrom(std::size_t pos) const {
        return std::min(m_text.find('\n', pos), m_text.size());
    }

    // A quoted field from just after its opening quote; on success the position is at the
    // separator after it. False, and nothing moved, when the closing quote is not followed by
    // a separator: then the field was not quoted after all.
    bool quoted(std::size_t from, std::string_view& value) {
        if (m_lastQuote == std::string_view::npos || from > m_lastQuote) {
            return false;
        }
        std::string* built = nullptr;
        std::size_t pos = from;
        while (true) {
            const std::size_t quote = m_text.find('"', pos);
            if (quote == std::string_view::npos) {
                break;
            }
            if (quote + 1 < m_text.size() && m_text[quote + 1] == '"') {
                if (built == nullptr) {
                    built = &m_unquoted.emplace_back();
                }
                built->append(m_text.substr(pos, quote + 1 - pos));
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
                break;
            }
            if (built != nullptr) {
                built->append(m_text.substr(pos, quote - pos));
                value = fieldText(*built);
            } else {
                value = fieldText(m_text.substr(from, quote - from));
            }
            const std::string_view inside = m_text.substr(from, quote - from);
            m_line += static_cast<std::size_t>(std::count(inside.begin(), inside.end(), '\n'));
            m_pos = after;
            return true;
        }
        if (built != nullptr) {
            m_unquoted.pop_back();
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    // Past the last quote no quoted field can close: a field opening there is bare at once,
    // so that many unclosed quotes do not make the reading quadratic.
    std::size_t m_lastQuote;
    // Quoted fields with doubled quotes, undoubled; a deque, so that views stay valid.
    std::deque<std::string> m_unquoted;
};

}  // namespace

namespace {

// The file's text as UTF-8: as it stands when it is (with its byte-order mark dropped), else
// converted from Windows-1251.
struct Decoded {
    std::string_view text;
    // Said to be UTF-8 by its mark: the texts kept are checked one by one as they are kept,
    // which spares a pass over the whole file.
    bool checkTexts = false;
    std::string converted;
};

void decode(std::string_view bytes, Decoded& out) {
    out.text = bytes;
    if (out.text.starts_with(kBom)) {
        out.text.remove_prefix(kBom.size());
        out.checkTexts = true;
    } else if (!text::isUtf8(out.text)) {
        out.converted = text::utf8FromCp1251(out.text);
        out.text = out.converted;
    }
}

// Where each column stands in a record. Without a header the columns stand in the published
// order, with or without the last two.
struct ColumnMap {
    std::array<std::size_t, kColumnCount> at = {0, 1, 2, 4, 5, 6, 7};
    // The header's field count, which every row must have; 0 without a header: six or eight.
    std::size_t fieldCount = 0;
};

// A first record that is not a row: a header, unless its first field is empty or a number.
bool isHeader(const std::vector<std::string_view>& fields) {
    return !fields[0].empty() && !isDigits(fields[0]);
}

Result<ColumnMap> readHeader(const std::vector<std::string_view>& fields, std::size_t line) {
    ColumnMap map;
    map.fieldCount = fields.size();
    std::array<bool, kColumnCount> found{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (const std::optional<Column> c = columnOf(fields[i]); c && !found[*c]) {
            found[*c] = true;
            map.at[*c] = i;
        }
    }
    for (const Column c : {kCode, kFrom, kTo, kOperator, kRegion}) {
        if (!found[c]) {
            return Status::error("line " + std::to_string(line) + ": the header has no column '" +
                                 std::string(kColumnNames[c]) + "'");
        }
    }
    for (const Column c : {kTerritory, kTaxNumber}) {
        if (!found[c]) {
            map.at[c] = map.fieldCount;  // absent: read as empty
        }
    }
    return map;
}

// Why a record cannot be a row, if it cannot.
std::optional<std::string> rowProblem(const std::vector<std::string_view>& fields,
                                      const ColumnMap& map) {
    if (map.fieldCount != 0 ? fields.size() != map.fieldCount
                            : fields.size() != 6 && fields.size() != 8) {
        return std::to_string(fields.size()) + " fields, expected " +
               (map.fieldCount != 0 ? std::to_string(map.fieldCount) : std::string("6 or 8"));
    }
    const std::string_view code = fields[map.at[kCode]];
    const std::string_view from = fields[map.at[kFrom]];
    const std::string_view to = fields[map.at[kTo]];
    if (!isDigits(code, 3)) {
        return "code " + shown(code) + " is not 3 digits";
    }
    if (!isDigits(from, 7)) {
        return "from " + shown(from) + " is not 7 digits";
    }
    if (!isDigits(to, 7)) {
        return "to " + shown(to) + " is not 7 digits";
    }
    if (from > to) {
        return "from " + std::string(from) + " is after to " + std::string(to);
    }
    return std::nullopt;
}

}  // namespace

std::string_view Registry::keep(std::string_view text, bool mayBeBroken) {
    std::string repaired;
    if (mayBeBroken && !text::isUtf8(text)) {
        repaired = text::repairedUtf8(text);
        text = repaired;
    }
    return m_texts.keep(text);
}

FileReport Registry::read(std::string_view bytes) {
    FileReport report;
    if (bytes.find('\0') != std::string_view::npos) {
        report.outcome = Outcome::NotText;
        report.error = "not a text file";
        return report;
    }
    Decoded decoded;
    decode(bytes, decoded);
    const std::string_view text = decoded.text;

    const std::size_t firstRow = m_rows.size();
    // One row a line at most: the rows are placed once, not moved as they grow.
    m_rows.reserve(m_rows.size() +
                   static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ColumnMap map;
    Records records(text);
    std::vector<std::string_view> fields;
    std::size_t line = 0;
    bool first = true;
    while (records.next(fields, line)) {
        if (std::all_of(fields.begin(), fields.end(),
                        [](std::string_view f) { return f.empty(); })) {
            continue;  // a blank line, or one a spreadsheet left with only separators
        }
        if (std::exchange(first, false) && isHeader(fields)) {
            Result<ColumnMap> header = readHeader(fields, line);
            if (!header) {
                report.outcome = Outcome::BadHeader;
                report.error = header.status().message();
                return report;
            }
            map = *header;
            continue;
        }
        if (std::optional<std::string> problem = rowProblem(fields, map)) {
            report.skipped.push_back({line, std::move(*problem)});
            continue;
        }
        const auto kept = [&](Column c) {
            return map.at[c] < fields.size() ? keep(fields[map.at[c]], decoded.checkTexts)
                                             : std::string_view();
        };
        const std::string_view code = fields[map.at[kCode]];
        if (code[0] != '9') {
            ++report.outsideMobile;
        }
        Row& row = m_rows.emplace_back();
        row.from.append(code).append(fields[map.at[kFrom]]);
        row.to.append(code).append(fields[map.at[kTo]]);
        row.operatorName = kept(kOperator);
        row.region = kept(kRegion);
        row.territory = kept(kTerritory);
        row.taxNumber = kept(kTaxNumber);
    }
    report.loaded = m_rows.size() - firstRow;
    if (report.loaded == 0) {
        report.outcome = Outcome::NoRows;
        report.error = "no row could be read";
    } else {
        report.outcome = Outcome::Loaded;
    }
    return report;
}

FileReport Registry::readFile(const std::string& path) {
    FileReport report;
    const auto refuse = [&](int error) {
        report.outcome = Outcome::CannotOpen;
        report.error = std::strerror(error);
        return report;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return refuse(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return refuse(error);
    }
    // A file is mapped, not copied: its pages come straight from the page cache.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // Populated at once: one call instead of a fault for every few pages.
        void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::close(fd);
            report = read(std::string_view(static_cast<const char*>(mapped), size));
            ::munmap(mapped, size);
            return report;
        }
    }
    // A pipe, or whatever cannot be mapped: read to the end.
    std::string bytes;
    std::array<char, 1 << 16> buffer;
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return refuse(error);
        }
    }
    ::close(fd);
    return read(bytes);
}

}  // namespace registry
