/*
 * Answers texts from the built-in tables. The source first derives an index from number to range
 * row and the link row of each range row, and afterwards only reads them. A Reader converts a text
 * to code page 1251, takes a number or a ready verdict from it, looks the number up and gives the
 * row's texts as a line or as values. It keeps each row's UTF-8 texts and written tail from their
 * first use, so later answers from that row reuse them.
 */
#include "DirectoryAnswers.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "AnswerWriter.h"
#include "Cp1251.h"
#include "NumberOrder.h"
#include "NumberReader.h"

using directory::Verdict;

class DirectoryAnswers::Reader final : public Answerer {
  public:
    Reader(const DirectoryAnswers& source, Format format)
        : m_source(source),
          m_writer(directoryAnswers(format)),
          m_tailPlaces(source.m_linkRows.size()),
          m_rowTexts(source.m_linkRows.size()) {}

    void header(std::string& out) const override { m_writer.header(out); }

    void answerTo(std::string_view utf8Text, std::string& out) override {
        const int row = read(utf8Text);
        // kDecided must be tested first: it is negative too and would pass for NotFound. m_number
        // may then be left from an earlier text, so an empty number is written.
        if (row == kDecided) {
            m_writer.line(m_verdict, {}, std::string_view(), out);
            return;
        }
        m_writer.line(row < 0 ? Verdict::NotFound : Verdict::Found, m_number,
                      row < 0 ? std::string_view() : tail(row), out);
    }

    Answer answer(std::string_view utf8Text) override {
        const int row = read(utf8Text);
        if (row == kDecided) {
            return {m_verdict, {}, m_empty};
        }
        if (row < 0) {
            return {Verdict::NotFound, m_number, m_empty};
        }
        const std::array<std::string, 6>& texts = rowTexts(row);
        valuesOf(texts, m_values);
        // The views point into texts that this reader keeps, not the source, so `lasting` stays
        // false; the row tells a caller which copies it can use again.
        return {Verdict::Found, m_number, m_values, row};
    }

    // One answer a text, as the window reads one number.
    std::span<const Answer> answers(std::string_view utf8Text) override {
        m_one = answer(utf8Text);
        return {&m_one, 1};
    }

    void allAnswersTo(std::string_view utf8Text, std::size_t line, std::string& out) override {
        answerTo(utf8Text, out);
        m_writer.withLine(line, out);
    }

    void headerWithLine(std::string& out) const override { m_writer.header(out, true); }

  private:
    // Must differ from every row and from -1, which firstRow() gives for no match.
    static constexpr int kDecided = -2;
    using Values = std::array<std::string_view, kDirectoryColumns.size()>;

    // The row's texts as the columns' values: the operator is its own one name.
    static void valuesOf(const std::array<std::string, 6>& texts, Values& values) {
        for (std::size_t k = 0; k < texts.size(); ++k) {
            values[k] = texts[k];
        }
        values[6] = texts[0];
    }

    // The text read as the window reads it: the range row that holds its number, -1 for
    // none, or kDecided with the verdict that needs no row.
    int read(std::string_view utf8Text) {
        text::cp1251FromUtf8(utf8Text, m_text);
        const directory::NumberReader::Reading reading = m_reader.readPhone(m_text);
        if (reading.decided) {
            m_verdict = *reading.decided;
            return kDecided;
        }
        m_number = reading.number;
        // The lookup must count numbers as rangeBounds() did for the index: by their places among
        // the number texts, not by their own values.
        return m_source.m_index.firstRow(directory::numberIndex(reading.number));
    }

    // The row's texts in UTF-8: operator, region, date, and its link row's site, SMS link and
    // logo; made when first needed.
    const std::array<std::string, 6>& rowTexts(int row) {
        auto& texts = m_rowTexts[static_cast<std::size_t>(row)];
        if (!texts) {
            const directory::RangeTable& ranges = m_source.m_tables->ranges();
            const directory::LinkTable& links = m_source.m_tables->links();
            const int link = m_source.m_linkRows[static_cast<std::size_t>(row)];
            // A row without a link row gets empty site, SMS link and logo, and the link table is
            // not read at -1.
            const auto linkField = [&](const auto& column) {
                return link < 0 ? std::string_view() : column[link].view();
            };
            texts = std::make_unique<std::array<std::string, 6>>();
            std::size_t k = 0;
            // The order is that of the first six names in kDirectoryColumns, as valuesOf() copies
            // by position.
            for (const std::string_view value :
                 {ranges.Opsos[row].view(), ranges.Region[row].view(), ranges.RegDate[row].view(),
                  linkField(links.Link1), linkField(links.Link2), linkField(links.LogoIndex)}) {
                (*texts)[k++] = text::utf8FromCp1251(value);
            }
        }
        return *texts;
    }

    // What follows the number on a Found line of the row, made when first needed.
    std::string_view tail(int row) {
        auto& [at, size] = m_tailPlaces[static_cast<std::size_t>(row)];
        // A made tail ends with a line break, so its size is never 0, and 0 can mean not made yet.
        if (size == 0) {
            const std::array<std::string, 6>& texts = rowTexts(row);
            Values values;
            valuesOf(texts, values);
            // Kept as a place, not a view, because m_tails may move as it grows. If the first tail
            // takes 40 bytes, the next one made starts at 40. The view returned holds only until
            // another tail is made.
            at = static_cast<std::uint32_t>(m_tails.size());
            m_writer.tail(values, m_tails);
            size = static_cast<std::uint32_t>(m_tails.size() - at);
        }
        return std::string_view(m_tails).substr(at, size);
    }

    Answer m_one;
    const DirectoryAnswers& m_source;
    directory::NumberReader m_reader;
    AnswerWriter m_writer;
    // Per range row, where its tail lies in m_tails, and its size; 0 until made.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_tailPlaces;
    std::string m_tails;
    std::vector<std::unique_ptr<std::array<std::string, 6>>> m_rowTexts;
    std::string m_text;
    Verdict m_verdict = Verdict::NoNumber;
    std::string_view m_number;
    Values m_values;
    // Every column empty: the window's lines carry them all whatever the verdict.
    static constexpr Values m_empty{};
};

// m_tables is declared first and so is filled first; the other two read it and not the parameter,
// which has been moved from by then.
DirectoryAnswers::DirectoryAnswers(std::shared_ptr<const directory::Tables> tables)
    : m_tables(std::move(tables)),
      m_index(rangeBounds(*m_tables)),
      m_linkRows(firstLinkRows(*m_tables)) {}

std::unique_ptr<Answerer> DirectoryAnswers::answerer(Format format) const {
    return std::make_unique<Reader>(*this, format);
}

std::span<const std::string_view> DirectoryAnswers::columns() const {
    return kDirectoryColumns;
}

std::size_t DirectoryAnswers::rows() const {
    return static_cast<std::size_t>(m_tables->rangeCount());
}

std::vector<RangeIndex::Bounds> rangeBounds(const directory::Tables& tables) {
    const directory::RangeTable& ranges = tables.ranges();
    std::vector<RangeIndex::Bounds> bounds;
    bounds.reserve(static_cast<std::size_t>(tables.rangeCount()));
    for (int row = 0; row < tables.rangeCount(); ++row) {
        // Every row gets an entry, even one that holds no numbers, since the position here is the
        // row number that the index returns.
        bounds.push_back(boundsOf(ranges.NumFrom[row].view(), ranges.NumTo[row].view()));
    }
    return bounds;
}

std::vector<int> firstLinkRows(const directory::Tables& tables) {
    const directory::RangeTable& ranges = tables.ranges();
    const directory::LinkTable& links = tables.links();
    std::unordered_map<std::string_view, int> firstLink;
    for (int i = 0; i < tables.linkCount(); ++i) {
        // emplace() leaves an existing key alone, so of link rows 4 and 9 with the same name, 4
        // stays. The keys are views into the link table, which outlives the map.
        firstLink.emplace(links.LinkName[i].view(), i);
    }
    std::vector<int> linkRows(static_cast<std::size_t>(tables.rangeCount()), -1);
    std::string key;
    for (int row = 0; row < tables.rangeCount(); ++row) {
        directory::linkKey(ranges.Opsos[row].view(), ranges.Region[row].view(), key);
        if (const auto it = firstLink.find(key); it != firstLink.end()) {
            linkRows[static_cast<std::size_t>(row)] = it->second;
        }
    }
    return linkRows;
}
