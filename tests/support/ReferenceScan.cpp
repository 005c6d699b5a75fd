#include "ReferenceScan.h"

#include <algorithm>
#include <functional>

#include "Cp1251.h"

namespace reference {

// Each row, in row order, takes the numbers between its bounds that no earlier row took.
std::vector<int> firstRows(const std::vector<std::pair<std::string, std::string>>& bounds,
                           const std::vector<std::string>& sorted) {
    std::vector<int> rows(sorted.size(), -1);
    for (std::size_t row = 0; row < bounds.size(); ++row) {
        const auto from = std::lower_bound(sorted.begin(), sorted.end(), bounds[row].first);
        const auto to = std::upper_bound(sorted.begin(), sorted.end(), bounds[row].second);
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
    for (int row = 0; row < std::min(d.TableCount[0], directory::kRangeCapacity); ++row) {
        bounds.emplace_back(d.Ranges().NumFrom[row].view(), d.Ranges().NumTo[row].view());
    }
    return firstRows(bounds, sorted);
}

int firstLinkRow(const directory::Directory& d, int row) {
    const directory::RangeTable& t = d.Ranges();
    const std::string key =
        std::string(t.Opsos[row].view()) + " " + std::string(t.Region[row].view());
    for (int i = 0; i < std::min(d.TableCount[1], directory::kLinkCapacity); ++i) {
        if (d.Links().LinkName[i].view() == key) {
            return i;
        }
    }
    return -1;
}

std::string toolLine(directory::Directory& d, const std::string& utf8Text) {
    const directory::LookupResult r = d.LookupNumber(directory::Cp1251FromUtf8(utf8Text));
    constexpr const char* kNames[] = {"Found", "NotFound", "NoNumber", "Credits"};
    const bool found = r.Outcome == directory::Verdict::Found;
    const bool hasNumber = found || r.Outcome == directory::Verdict::NotFound;
    std::string line = kNames[static_cast<int>(r.Outcome)];
    for (const std::string& field :
         {hasNumber ? d.Phone : "", found ? d.FoundOpsos : "", found ? d.FoundRegion : "",
          found ? d.FoundDate : "", r.Link1, r.Link2, r.LogoIndex}) {
        line += "\t" + field;
    }
    return directory::Utf8FromCp1251(line) + "\n";
}

}  // namespace reference
