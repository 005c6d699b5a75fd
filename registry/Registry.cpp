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

// A file that says it is UTF-8 but holds a broken byte: the byte becomes U+FFFD, the rest
// stays as written.
std::string repairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = directory::utf8Char(text.substr(i), cp);
        if (len == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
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
    std::string s = repairedUtf8(value.substr(0, end));
    std::replace_if(
        s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return "'" + s + (end < value.size() ? "...'" : "'");
}

// Which column a header name means: the names as published, in any case, blanks ignored,
// Ё as Е; a name we do not know is a column we do not read.
std::optional<Column> columnOf(std::string_view utf8Name) {
    std::string name;
    for (const char c : directory::cp1251FromUtf8(utf8Name)) {
        if (isBlank(c)) {
            continue;
        }
        const auto lower = directory::cp1251ToLower(static_cast<unsigned char>(c));
        name.push_back(lower == 0xB8 ? '\xE5' : static_cast<char>(lower));  // ё
    }
    const auto is = [&](std::string_view utf8) { return name == directory::cp1251FromUtf8(utf8); };
    const auto has = [&](std::string_view utf8) {
        return name.find(directory::cp1251FromUtf8(utf8)) != std::string::npos;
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
    if (name.starts_with(directory::cp1251FromUtf8("территория"))) {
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
                value = trimmed(rest.substr(0, end));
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
                value = trimmed(*built);
            } else {
                value = trimmed(m_text.substr(from, quote - from));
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

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

std::string_view Registry::keep(std::string_view text, bool mayBeBroken) {
    if (text.empty()) {
        return {};
    }
    if (const auto it = m_kept.find(text); it != m_kept.end()) {
        return *it;
    }
    std::string repaired;
    if (mayBeBroken && !directory::isUtf8(text)) {
        repaired = repairedUtf8(text);
        text = repaired;
    }
    if (text.size() > m_room) {
        m_room = std::max(kChunk, text.size());
        // Not zeroed: only what is written is touched.
        m_chunks.emplace_back(new char[m_room]);
        m_free = m_chunks.back().get();
    }
    std::memcpy(m_free, text.data(), text.size());
    const std::string_view kept(m_free, text.size());
    m_free += text.size();
    m_room -= text.size();
    m_kept.insert(kept);
    return kept;
}

FileReport Registry::read(std::string_view bytes) {
    std::vector<Row>& rows = m_rows;
    FileReport report;
    if (bytes.find('\0') != std::string_view::npos) {
        report.status = Status::NotText;
        report.error = "not a text file";
        return report;
    }
    std::string converted;
    std::string_view text = bytes;
    bool checkTexts = false;
    if (text.starts_with(kBom)) {
        // Said to be UTF-8: the texts kept are checked one by one as they are kept, which
        // spares a pass over the whole file.
        text.remove_prefix(kBom.size());
        checkTexts = true;
    } else if (!directory::isUtf8(text)) {
        converted = directory::utf8FromCp1251(text);
        text = converted;
    }

    // Without a header the columns stand in the published order, with or without the last two.
    std::array<std::size_t, kColumnCount> at = {0, 1, 2, 4, 5, 6, 7};
    std::size_t fieldCount = 0;  // 0: six or eight

    const std::size_t firstRow = rows.size();
    // One row a line at most: the rows are placed once, not moved as they grow.
    rows.reserve(rows.size() +
                 static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    Records records(text);
    std::vector<std::string_view> fields;
    std::size_t line = 0;
    bool first = true;
    while (records.next(fields, line)) {
        if (std::all_of(fields.begin(), fields.end(),
                        [](std::string_view f) { return f.empty(); })) {
            continue;  // a blank line, or one a spreadsheet left with only separators
        }
        if (std::exchange(first, false) && !fields[0].empty() &&
            !std::all_of(fields[0].begin(), fields[0].end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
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
        const std::string_view code = fields[at[kCode]];
        const std::string_view from = fields[at[kFrom]];
        const std::string_view to = fields[at[kTo]];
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
            skip("from " + std::string(from) + " is after to " + std::string(to));
            continue;
        }
        const auto kept = [&](Column c) {
            return at[c] < fields.size() ? keep(fields[at[c]], checkTexts) : std::string_view();
        };
        if (code[0] != '9') {
            ++report.outsideMobile;
        }
        Row& row = rows.emplace_back();
        row.from.append(code).append(from);
        row.to.append(code).append(to);
        row.operatorName = kept(kOperator);
        row.region = kept(kRegion);
        row.territory = kept(kTerritory);
        row.taxNumber = kept(kTaxNumber);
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

FileReport Registry::readFile(const std::string& path) {
    FileReport report;
    const auto refuse = [&](int error) {
        report.status = Status::CannotOpen;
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
