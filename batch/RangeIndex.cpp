#include "RangeIndex.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "NumberOrder.h"

RangeIndex::RangeIndex(const directory::Directory& directory) {
    const directory::RangeTable& ranges = directory.Ranges();
    const int rangeCount = directory.rangeCount();

    // Where each row's numbers begin and end, as one list in number order.
    struct Edge {
        std::uint32_t place;
        bool begins;
        int row;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * static_cast<std::size_t>(rangeCount));
    for (int row = 0; row < rangeCount; ++row) {
        const std::uint32_t from = directory::numbersBelow(ranges.NumFrom[row].view());
        const std::uint32_t toEnd = directory::numbersUpTo(ranges.NumTo[row].view());
        if (from < toEnd) {
            edges.push_back({from, true, row});
            edges.push_back({toEnd, false, row});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.place < b.place; });

    // Sweep: the rows that hold the numbers between two edges are the open ones, and the
    // first of them in table order wins.
    std::set<int> open;
    m_runStarts.push_back(0);
    m_runRows.push_back(-1);
    for (std::size_t i = 0; i < edges.size();) {
        const std::uint32_t place = edges[i].place;
        for (; i < edges.size() && edges[i].place == place; ++i) {
            if (edges[i].begins) {
                open.insert(edges[i].row);
            } else {
                open.erase(edges[i].row);
            }
        }
        const int winner = open.empty() ? -1 : *open.begin();
        if (winner == m_runRows.back()) {
            continue;
        }
        if (m_runStarts.back() == place) {
            m_runRows.back() = winner;
        } else {
            m_runStarts.push_back(place);
            m_runRows.push_back(winner);
        }
    }

    // The first link row of each key; later rows with the same key are never found.
    const directory::LinkTable& links = directory.Links();
    const int linkCount = directory.linkCount();
    std::unordered_map<std::string_view, int> firstLink;
    for (int i = 0; i < linkCount; ++i) {
        firstLink.emplace(links.LinkName[i].view(), i);
    }
    m_linkRows.resize(static_cast<std::size_t>(rangeCount), -1);
    std::string key;
    for (int row = 0; row < rangeCount; ++row) {
        directory::linkKey(ranges.Opsos[row].view(), ranges.Region[row].view(), key);
        if (const auto it = firstLink.find(key); it != firstLink.end()) {
            m_linkRows[static_cast<std::size_t>(row)] = it->second;
        }
    }
}

int RangeIndex::firstRow(std::uint32_t numberIndex) const {
    const auto run = std::upper_bound(m_runStarts.begin(), m_runStarts.end(), numberIndex) - 1;
    return m_runRows[static_cast<std::size_t>(run - m_runStarts.begin())];
}
