/*
 * Works out lookups by direct comparison, to give expected results for faster code. Range rows are
 * searched either for a whole sorted list at once or for one number by walking the table, and in
 * both the lowest matching row wins. Link rows are found by a key built from a range row, and
 * toolLine turns the directory's own lookup into an output line.
 */
#include "ReferenceScan.h"

#include <algorithm>

#include "AnswerWriter.h"
#include "Cp1251.h"

namespace reference {

// Each row, in row order, takes the numbers between its bounds that no earlier row took.
std::vector<int> firstRows(const std::vector<std::pair<std::string, std::string>>& bounds,
                           const std::vector<std::string>& sorted) {
    std::vector<int> rows(sorted.size(), -1);
    for (std::size_t row = 0; row < bounds.size(); ++row) {
        // Both bounds belong to the row: lower_bound keeps a number equal to the start,
        // upper_bound one equal to the end. The list must be sorted as text for either to work.
        const auto from = std::lower_bound(sorted.begin(), sorted.end(), bounds[row].first);
        const auto to = std::upper_bound(sorted.begin(), sorted.end(), bounds[row].second);
        // Uses < and not != because a row whose start is above its end gives a `to` at or before
        // `from`; such a row then takes nothing.
        for (auto it = from; it < to; ++it) {
            int& first = rows[static_cast<std::size_t>(it - sorted.begin())];
            if (first < 0) {
                first = static_cast<int>(row);
            }
        }
    }
    return rows;
}

std::vector<int> firstRows(const directory::Directory& d, const std::vector<std::string>& sorted) {
    std::vector<std::pair<std::string, std::string>> bounds;
    for (int row = 0; row < d.rangeCount(); ++row) {
        bounds.emplace_back(d.ranges().NumFrom[row].view(), d.ranges().NumTo[row].view());
    }
    return firstRows(bounds, sorted);
}

int firstRow(const directory::Directory& d, std::string_view numberText) {
    const directory::RangeTable& t = d.ranges();
    for (int row = 0; row < d.rangeCount(); ++row) {
        if (t.NumFrom[row].view() <= numberText && numberText <= t.NumTo[row].view()) {
            return row;
        }
    }
    return -1;
}

int firstLinkRow(const directory::Directory& d, int row) {
    const directory::RangeTable& t = d.ranges();
    std::string key;
    directory::linkKey(t.Opsos[row].view(), t.Region[row].view(), key);
    for (int i = 0; i < d.linkCount(); ++i) {
        if (d.links().LinkName[i].view() == key) {
            return i;
        }
    }
    return -1;
}

std::string toolLine(directory::Directory& d, const std::string& utf8Text) {
    const directory::LookupResult r = d.LookupNumber(text::cp1251FromUtf8(utf8Text));
    std::vector<std::string> texts;
    // The directory's operator is its own one name.
    for (const std::string& value :
         {r.Opsos, r.Region, r.RegDate, r.Link1, r.Link2, r.LogoIndex, r.Opsos}) {
        texts.push_back(text::utf8FromCp1251(value));
    }
    // These view the strings in `texts`, so they are made only once that vector has stopped
    // growing.
    const std::vector<std::string_view> values(texts.begin(), texts.end());
    std::string line;
    directoryAnswers(Format::Tsv).line(r.Outcome, r.Phone, values, line);
    return line;
}

}  // namespace reference
