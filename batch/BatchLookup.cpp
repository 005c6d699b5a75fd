#include "BatchLookup.h"

#include <algorithm>
#include <optional>

#include "Cp1251.h"
#include "NumberOrder.h"

using directory::Verdict;

namespace {

constexpr std::size_t kOutputBlock = 1 << 16;

}  // namespace

BatchLookup::BatchLookup(directory::Directory& directory)
    : m_directory(directory),
      m_index(directory),
      m_foundTails(static_cast<std::size_t>(directory.rangeCount())) {
    m_out.reserve(kOutputBlock + 1024);
}

const std::string& BatchLookup::foundTail(int row) {
    std::string& tail = m_foundTails[static_cast<std::size_t>(row)];
    if (!tail.empty()) {
        return tail;
    }
    const directory::RangeTable& ranges = m_directory.Ranges();
    const directory::LinkTable& links = m_directory.Links();
    const int link = m_index.linkRow(row);
    const auto linkField = [&](const auto& column) {
        return link < 0 ? std::string_view() : column[link].view();
    };
    m_row.clear();
    for (const std::string_view value :
         {ranges.Opsos[row].view(), ranges.Region[row].view(), ranges.RegDate[row].view(),
          linkField(links.Link1), linkField(links.Link2), linkField(links.LogoIndex)}) {
        m_row.append(1, '\t').append(value);
    }
    tail = directory::Utf8FromCp1251(m_row);
    tail.push_back('\n');
    return tail;
}

void BatchLookup::answer(std::string_view utf8Text) {
    directory::Cp1251FromUtf8(utf8Text, m_text);
    const directory::Directory::Reading reading = m_directory.readPhone(m_text);
    if (reading.decided) {
        m_out.append(directory::verdictName(*reading.decided)).append("\t\t\t\t\t\t\t\n");
        return;
    }
    const int row = m_index.firstRow(directory::numberIndex(reading.number));
    if (row < 0) {
        m_out.append("NotFound\t").append(reading.number).append("\t\t\t\t\t\t\n");
    } else {
        m_out.append("Found\t").append(reading.number).append(foundTail(row));
    }
}

void BatchLookup::flush(std::ostream& out) {
    out.write(m_out.data(), static_cast<std::streamsize>(m_out.size()));
    m_out.clear();
}

void BatchLookup::LookUp(std::string_view utf8Text, std::ostream& out) {
    answer(utf8Text);
    flush(out);
}

void BatchLookup::LookUpLines(std::istream& in, std::ostream& out) {
    // Answers wait in a block, not line by line; but whoever feeds the lines one at a time
    // gets each answer before the next line is waited for.
    std::ostream* const tied = in.tie(nullptr);
    std::streambuf* const source = in.rdbuf();
    while (true) {
        if (!m_out.empty() &&
            (m_out.size() >= kOutputBlock || source == nullptr || source->in_avail() <= 0)) {
            flush(out);
            out.flush();
        }
        if (!std::getline(in, m_line)) {
            break;
        }
        if (!m_line.empty() && m_line.back() == '\r') {
            m_line.pop_back();
        }
        answer(m_line);
    }
    flush(out);
    in.tie(tied);
}
