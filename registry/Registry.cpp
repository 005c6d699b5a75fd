#include "Registry.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>

#include "Blanks.h"
#include "Cp1251.h"
#include "Decoding.h"
#include "FileBytes.h"
#include "LineReader.h"
#include "Status.h"
#include "Utf8.h"

namespace registry {

static_assert(std::is_trivially_copyable_v<Row>, "rows move as plain bytes");

namespace {

enum Column { kCode, kFrom, kTo, kOperator, kRegion, kTerritory, kTaxNumber, kColumnCount };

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

// A bound as seven digits: spreadsheets save the bounds as numbers and drop the zeros in
// front ("61999" for 0061999); anything else is no bound.
std::optional<std::string> sevenDigits(std::string_view bound) {
    if (bound.empty() || bound.size() > 7 || !isDigits(bound)) {
        return std::nullopt;
    }
    return std::string(7 - bound.size(), '0').append(bound);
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
    // `whole`: the text runs to the end of the file. A piece of it ends in a line end, and a
    // quoted field whose end lies beyond it is left undecided.
    explicit Records(std::string_view text, std::size_t firstLine = 1, bool whole = true)
        : m_text(text), m_line(firstLine), m_lastQuote(text.rfind('"')), m_whole(whole) {}

    // The physical line the next record starts on.
    std::size_t line() const { return m_line; }
    // Whether the records stopped at a field that only the rest of the file can tell quoted
    // or bare.
    bool undecided() const { return m_undecided; }
    // Whether the record given last ends the file without a line end.
    bool unended() const { return m_unended; }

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
        while (true) {
            std::size_t start = m_pos;
            while (start < m_text.size() && isBlank(m_text[start])) {
                ++start;
            }
            std::string_view value;
            if (start < m_text.size() && m_text[start] == '"' && quoted(start + 1, value)) {
                // at the separator after the field, as a bare field leaves it
            } else if (m_undecided) {
                return false;
            } else {
                const std::size_t end = separatorFrom(start);
                value = fieldText(m_text.substr(start, end - start));
                m_pos = end;
            }
            fields.push_back(value);
            if (m_pos >= m_text.size()) {
                m_unended = m_whole;
                return true;
            }
            if (m_text[m_pos++] == '\n') {
                ++m_line;
                return true;
            }
        }
    }

  private:
    // Where the field from `pos` ends: at the next ';' or line end, or at the end of the text.
    // One pass over the record, sixteen bytes a step, where looking for each separator apart
    // would pass over every line twice.
    std::size_t separatorFrom(std::size_t pos) const {
        const char* const text = m_text.data();
        const std::size_t size = m_text.size();
#ifdef __SSE2__
        const __m128i semicolon = _mm_set1_epi8(';');
        const __m128i newline = _mm_set1_epi8('\n');
        for (; pos + 16 <= size; pos += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
            const int hits = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, semicolon), _mm_cmpeq_epi8(chunk, newline)));
            if (hits != 0) {
                return pos +
                       static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
            }
        }
#endif
        for (; pos < size; ++pos) {
            if (text[pos] == ';' || text[pos] == '\n') {
                return pos;
            }
        }
        return size;
    }

    // A quoted field from just after its opening quote; on success the position is at the
    // separator after it. False, and nothing moved, when the closing quote is not followed by
    // a separator: then the field was not quoted after all.
    bool quoted(std::size_t from, std::string_view& value) {
        if (m_lastQuote == std::string_view::npos || from > m_lastQuote) {
            m_undecided = !m_whole;
            return false;
        }
        std::string* built = nullptr;
        std::size_t pos = from;
        while (true) {
            const std::size_t quote = m_text.find('"', pos);
            if (quote == std::string_view::npos) {
                m_undecided = !m_whole;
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
    std::size_t m_line;
    // Past the last quote no quoted field can close: a field opening there is bare at once,
    // so that many unclosed quotes do not make the reading quadratic.
    std::size_t m_lastQuote;
    bool m_whole;
    bool m_undecided = false;
    bool m_unended = false;
    // Quoted fields with doubled quotes, undoubled; a deque, so that views stay valid.
    std::deque<std::string> m_unquoted;
};

}  // namespace

namespace {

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
    // Separators that close the header line name no column.
    map.fieldCount = fields.size();
    while (map.fieldCount > 1 && fields[map.fieldCount - 1].empty()) {
        --map.fieldCount;
    }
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

// How many fields a record has once the empty ones that close it beyond what a row takes are
// dropped: a line that ends in a separator, as spreadsheets save them, is read alike with and
// without a header.
std::size_t fieldsOf(const std::vector<std::string_view>& fields, const ColumnMap& map) {
    std::size_t n = fields.size();
    const auto more = [&] { return map.fieldCount != 0 ? n > map.fieldCount : n != 6 && n > 8; };
    while (n > 0 && fields[n - 1].empty() && (more() || (map.fieldCount == 0 && n == 7))) {
        --n;
    }
    return n;
}

// A record read as a row: its bounds as ten-digit texts, or why it cannot be one.
struct Bounds {
    std::string from;
    std::string to;
};

Result<Bounds> boundsOf(const std::vector<std::string_view>& fields, const ColumnMap& map) {
    const std::size_t n = fieldsOf(fields, map);
    if (map.fieldCount != 0 ? n != map.fieldCount : n != 6 && n != 8) {
        return Status::error(
            std::to_string(n) + " fields, expected " +
            (map.fieldCount != 0 ? std::to_string(map.fieldCount) : std::string("6 or 8")));
    }
    const std::string_view code = fields[map.at[kCode]];
    const std::string_view from = fields[map.at[kFrom]];
    const std::string_view to = fields[map.at[kTo]];
    if (!isDigits(code, 3)) {
        return Status::error("code " + shown(code) + " is not 3 digits");
    }
    const std::optional<std::string> first = sevenDigits(from);
    if (!first) {
        return Status::error("from " + shown(from) + " is not a number of up to 7 digits");
    }
    const std::optional<std::string> last = sevenDigits(to);
    if (!last) {
        return Status::error("to " + shown(to) + " is not a number of up to 7 digits");
    }
    if (*first > *last) {
        return Status::error("from " + *first + " is after to " + *last);
    }
    return Bounds{std::string(code) + *first, std::string(code) + *last};
}

}  // namespace

namespace {

// Records made rows, one after another, whether the text comes whole or in pieces.
class RowReader {
  public:
    RowReader(text::LargeTable<Row>& rows, text::TextPool& texts, FileReport& report)
        : m_rows(rows), m_texts(texts), m_report(report) {}

    // Reads every record. False when the header refuses the file (the report then says why),
    // or when the records stopped undecided.
    bool readAll(Records& records) {
        std::size_t line = 0;
        while (records.next(m_fields, line)) {
            if (!readRecord(line, records.unended())) {
                return false;
            }
        }
        return !records.undecided();
    }

  private:
    bool readRecord(std::size_t line, bool unended) {
        const std::vector<std::string_view>& fields = m_fields;
        if (std::all_of(fields.begin(), fields.end(),
                        [](std::string_view f) { return f.empty(); })) {
            return true;  // a blank line, or one a spreadsheet left with only separators
        }
        if (std::exchange(m_first, false) && isHeader(fields)) {
            Result<ColumnMap> header = readHeader(fields, line);
            if (!header) {
                m_report.outcome = Outcome::BadHeader;
                m_report.error = header.status().message();
                return false;
            }
            m_map = *header;
            return true;
        }
        // A file still being written ends in a line cut short: one without its line end and
        // with fewer fields than the rows before it is not taken as a row of fewer columns.
        const std::size_t count = fieldsOf(fields, m_map);
        const std::size_t expected = m_map.fieldCount != 0 ? m_map.fieldCount : m_rowFields;
        if (unended && count < expected) {
            m_report.skipped.push_back({line, "cut short: " + std::to_string(count) +
                                                  " fields where the rows have " +
                                                  std::to_string(expected) + ", and no line end"});
            return true;
        }
        Result<Bounds> bounds = boundsOf(fields, m_map);
        if (!bounds) {
            m_report.skipped.push_back({line, bounds.status().message()});
            return true;
        }
        m_rowFields = std::max(m_rowFields, count);
        // Rows run in groups of one operator and region: the row above usually has the text.
        const auto kept = [&](Column c) {
            if (m_map.at[c] >= fields.size()) {
                return std::string_view();
            }
            if (fields[m_map.at[c]] != m_previous[c]) {
                m_previous[c] = m_texts.keep(fields[m_map.at[c]]);
            }
            return m_previous[c];
        };
        m_rows.push_back({Row::Bound(bounds->from), Row::Bound(bounds->to), kept(kOperator),
                          kept(kRegion), kept(kTerritory), kept(kTaxNumber)});
        return true;
    }

    text::LargeTable<Row>& m_rows;
    text::TextPool& m_texts;
    FileReport& m_report;
    ColumnMap m_map;
    std::array<std::string_view, kColumnCount> m_previous{};
    std::vector<std::string_view> m_fields;
    // The most fields a row has had: without a header, rows have six or eight.
    std::size_t m_rowFields = 0;
    bool m_first = true;
};

// The report once every record is read: the problems in line order, whichever step found
// them, and the rows counted.
void finish(FileReport& report, std::size_t loaded) {
    std::stable_sort(report.skipped.begin(), report.skipped.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    report.loaded = loaded;
    if (report.loaded == 0) {
        report.outcome = Outcome::NoRows;
        report.error = "no row could be read";
    } else {
        report.outcome = Outcome::Loaded;
    }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

FileReport refusedFile(Outcome outcome, std::string error) {
    FileReport report;
    report.outcome = outcome;
    report.error = std::move(error);
    return report;
}

}  // namespace

FileReport Registry::read(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) {
        return refusedFile(Outcome::NotText, "not a text file");
    }
    if (linesEndInCrAlone(bytes)) {
        return refusedFile(Outcome::NotText, kCrOnly);  // as a file of them is
    }
    FileReport report;
    DecodedText decoded = decodeRegistryText(bytes);  // its text may lie in `bytes`
    report.skipped = std::move(decoded.skipped);
    report.remarks = std::move(decoded.remarks);

    const std::size_t firstRow = m_rows.size();
    reserveRows(m_rows.size() + decoded.text.size() / 32);
    RowReader rows(m_rows, m_texts, report);
    Records records(decoded.text);
    if (!rows.readAll(records)) {
        return report;  // refused by its header
    }
    finish(report, m_rows.size() - firstRow);
    return report;
}

FileReport Registry::readFile(const std::string& path, Streams streams, std::size_t pieceSize) {
    LineReader reader(path, streams, pieceSize);
    const std::size_t firstRow = m_rows.size();
    // A row takes some sixty bytes of its file and more; room never filled is never touched.
    reserveRows(m_rows.size() + reader.size() / 32);
    FileReport report;
    RowReader rows(m_rows, m_texts, report);
    // Refused by its header: read on only so that what else is wrong with the file is told.
    bool refused = false;
    // A piece in another encoding than UTF-8, or a quoted field running past a piece: the file
    // is then read whole, its encoding decided over all of it.
    bool whole = false;
    for (std::string_view piece; !whole && reader.next(piece);) {
        if (reader.line() == 1 && reader.last()) {
            return read(piece);  // one piece is the file
        }
        if (reader.line() == 1 && piece.starts_with(kByteOrderMark)) {
            piece.remove_prefix(kByteOrderMark.size());
        }
        whole = !text::isUtf8(piece);
        if (whole || refused) {
            continue;
        }
        Records records(piece, reader.line(), reader.last());
        if (!rows.readAll(records)) {
            whole = records.undecided();
            refused = !whole;
        }
    }
    std::string bytes;
    if (whole && reader.rewind()) {
        bytes.reserve(reader.size());
        reader.rest(bytes);
    }
    if (whole || reader.outcome() != Outcome::Loaded) {
        m_rows.truncate(firstRow);
    }
    if (reader.outcome() != Outcome::Loaded) {
        return refusedFile(reader.outcome(), reader.error());
    }
    if (whole) {
        return read(bytes);
    }
    if (!refused) {
        finish(report, m_rows.size() - firstRow);
    }
    return report;
}

void Registry::reserveRows(std::size_t count) {
    if (count > m_rows.capacity()) {
        m_rows.reserve(std::max(count, 2 * m_rows.capacity()));  // still amortised when small
    }
}

FileReport Registry::read(const FileBytes& file) {
    if (file.outcome != Outcome::Loaded) {
        return refusedFile(file.outcome, file.error);
    }
    return read(file.bytes);
}

}  // namespace registry
