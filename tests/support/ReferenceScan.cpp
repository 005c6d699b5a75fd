#include "ReferenceScan.h"

#include <algorithm>
#include <functional>

#include "Cp1251.h"

namespace reference {

int firstRow(const directory::Directory& d, std::string_view numberText) {
    const directory::RangeTable& t = d.Ranges();
    for (int row = 0; row < d.rangeCount(); ++row) {
        if (t.NumFrom[row].view() <= numberText && numberText <= t.NumTo[row].view()) {
            return row;
        }
    }
    return -1;
}

// Each row, in table order, takes the numbers between its bounds that no earlier row took.
std::vector<int> firstRows(const directory::Directory& d, const std::vector<std::string>& sorted) {
    std::vector<int> rows(sorted.size(), -1);
    for (int row = 0; row < d.rangeCount(); ++row) {
        const auto from = std::lower_bound(sorted.begin(), sorted.end(),
                                           d.Ranges().NumFrom[row].view(), std::less<>());
        const auto to = std::upper_bound(sorted.begin(), sorted.end(), d.Ranges().NumTo[row].view(),
                                         std::less<>());
        for (auto it = from; it < to; ++it) {
            int& first = rows[static_cast<std::size_t>(it - sorted.begin())];
            if (first < 0) {
                first = row;
            }
        }
    }
    return rows;
}

int firstLinkRow(const directory::Directory& d, int row) {
    const directory::RangeTable& t = d.Ranges();
    std::string key;
    directory::linkKey(t.Opsos[row].view(), t.Region[row].view(), key);
    for (int i = 0; i < d.linkCount(); ++i) {
        if (d.Links().LinkName[i].view() == key) {
            return i;
        }
    }
    return -1;
}

std::string toolLine(directory::Directory& d, const std::string& utf8Text) {
    const directory::LookupResult r = d.LookupNumber(directory::Cp1251FromUtf8(utf8Text));
    std::string line(directory::verdictName(r.Outcome));
    for (const std::string& field :
         {r.Number, r.Opsos, r.Region, r.Date, r.Link1, r.Link2, r.LogoIndex}) {
        line += "\t" + field;
    }
    return directory::Utf8FromCp1251(line) + "\n";
}

}  // namespace reference
