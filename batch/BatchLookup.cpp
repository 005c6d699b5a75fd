/*
 * Turns a text into one formatted answer line, from the directory's tables or from registry rows,
 * depending on which constructor ran. Both paths convert the text to the code page, extract a
 * number, ask m_index for the first row holding it and pass that row's values to m_writer. lookUp
 * and lookUpLines gather output in m_out, which starts out holding the header, so the header
 * leaves with the first flush. The text, number and output buffers are members reused from call to
 * call, so one object must not serve two threads at once.
 */
#include "BatchLookup.h"

#include <array>

#include "Cp1251.h"
#include "NumberOrder.h"

using directory::Verdict;

namespace {

constexpr std::size_t kOutputBlock = 1 << 16;

}  // namespace

// m_tailPlaces takes its size from m_linkRows, so it must stay declared after it: members are
// initialised in declaration order. Its pairs start as zeros, which directoryTail reads as not
// made yet.
BatchLookup::BatchLookup(directory::Directory& directory, Format format)
    : m_directory(&directory),
      m_writer(directoryAnswers(format)),
      m_index(std::make_shared<const RangeIndex>(rangeBounds(directory))),
      m_linkRows(firstLinkRows(directory)),
      m_tailPlaces(m_linkRows.size()) {
    m_out.reserve(kOutputBlock + 1024);
    m_writer.header(m_out);
}

BatchLookup::BatchLookup(const std::vector<registry::Row>& rows, Format format)
    : BatchLookup(rows, std::make_shared<const RangeIndex>(rowBounds(rows)), format) {}

// m_directory stays null here, and that is what sends answerTo down the registry path.
BatchLookup::BatchLookup(const std::vector<registry::Row>& rows,
                         std::shared_ptr<const RangeIndex> index, Format format)
    : m_rows(&rows),
      m_regex(std::make_unique<directory::PerlRegEx>()),
      m_writer(registryAnswers(format)),
      m_index(std::move(index)) {
    m_out.reserve(kOutputBlock + 1024);
    m_writer.header(m_out);
}

// The view returned points into m_tails, which may move when another row's tail is appended: use
// it before the next call. The row must not be -1, as it indexes the tables directly.
std::string_view BatchLookup::directoryTail(int row) {
    auto& [at, size] = m_tailPlaces[static_cast<std::size_t>(row)];
    if (size != 0) {
        return std::string_view(m_tails).substr(at, size);
    }
    const directory::RangeTable& ranges = m_directory->ranges();
    const directory::LinkTable& links = m_directory->links();
    const int link = m_linkRows[static_cast<std::size_t>(row)];
    const auto linkField = [&](const auto& column) {
        return link < 0 ? std::string_view() : column[link].view();
    };
    // The strings own the converted texts that the views point at, so both arrays must live until
    // the tail is written.
    std::array<std::string, 6> texts;
    std::array<std::string_view, 6> values;
    std::size_t k = 0;
    for (const std::string_view value :
         {ranges.Opsos[row].view(), ranges.Region[row].view(), ranges.RegDate[row].view(),
          linkField(links.Link1), linkField(links.Link2), linkField(links.LogoIndex)}) {
        texts[k] = directory::utf8FromCp1251(value);
        values[k] = texts[k];
        ++k;
    }
    // Kept as offset and size, not as a pointer, because m_tails grows: with 120 bytes held and 45
    // appended, the row gets {120, 45}.
    at = static_cast<std::uint32_t>(m_tails.size());
    m_writer.tail(values, m_tails);
    size = static_cast<std::uint32_t>(m_tails.size() - at);
    return std::string_view(m_tails).substr(at, size);
}

void BatchLookup::answerTo(std::string_view utf8Text, std::string& out) {
    if (m_directory != nullptr) {
        directory::cp1251FromUtf8(utf8Text, m_text);
        answerFromDirectory(out);
    } else {
        answerFromRegistry(utf8Text, out);
    }
}

void BatchLookup::answerFromDirectory(std::string& out) {
    const directory::Directory::Reading reading = m_directory->readPhone(m_text);
    if (reading.decided) {
        m_writer.line(*reading.decided, {}, std::string_view(), out);
        return;
    }
    const int row = m_index->firstRow(directory::numberIndex(reading.number));
    m_writer.line(row < 0 ? Verdict::NotFound : Verdict::Found, reading.number,
                  row < 0 ? std::string_view() : directoryTail(row), out);
}

void BatchLookup::answerFromRegistry(std::string_view utf8Text, std::string& out) {
    directory::cp1251FromUtf8(utf8Text, m_text);
    std::erase_if(m_text, [](char c) { return c == '(' || c == ')'; });
    // Cleared so that the number of an earlier text cannot pass for this one's when nothing is
    // extracted.
    m_phone.clear();
    m_regex->RegexExtract(directory::patterns::kNumber, directory::patterns::kNumberReplacement,
                          m_text, m_phone);
    if (!directory::isNumberText(m_phone)) {
        m_writer.line(Verdict::NoNumber, {}, std::string_view(), out);
        return;
    }
    const int row = m_index->firstRow(directory::numberIndex(m_phone));
    if (row < 0) {
        m_writer.line(Verdict::NotFound, m_phone, std::string_view(), out);
        return;
    }
    // Written afresh each time, not kept: the memory stays the same however many rows the
    // texts reach, and the texts are UTF-8 already.
    const registry::Row& r = (*m_rows)[static_cast<std::size_t>(row)];
    const std::string_view values[] = {r.operatorName, r.region, r.territory, r.taxNumber};
    m_writer.line(Verdict::Found, m_phone, values, out);
}

void BatchLookup::flush(std::ostream& out) {
    out.write(m_out.data(), static_cast<std::streamsize>(m_out.size()));
    m_out.clear();
}

void BatchLookup::lookUp(std::string_view utf8Text, std::ostream& out) {
    answerTo(utf8Text, m_out);
    flush(out);
}

void BatchLookup::lookUpLines(std::istream& in, std::ostream& out) {
    // Answers wait in a block, not line by line; but whoever feeds the lines one at a time
    // gets each answer before the next line is waited for.
    std::ostream* const tied = in.tie(nullptr);
    std::streambuf* const source = in.rdbuf();
    while (true) {
        // Nothing ready to read means getline may block, so pending answers go out first; with
        // input ready they gather up to 65536 bytes.
        if (!m_out.empty() &&
            (m_out.size() >= kOutputBlock || source == nullptr || source->in_avail() <= 0)) {
            flush(out);
            out.flush();
        }
        if (!std::getline(in, m_line)) {
            break;
        }
        // getline drops the LF but leaves the CR of a CR LF pair. A line left empty is still
        // answered, keeping one answer per line.
        if (!m_line.empty() && m_line.back() == '\r') {
            m_line.pop_back();
        }
        answerTo(m_line, m_out);
    }
    flush(out);
    in.tie(tied);
}
