#include "RangeIndex.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "NumberOrder.h"

RangeIndex::RangeIndex(std::span<const Bounds> rows) {
    // Where each row's numbers begin and end, as one list in number order.
    struct Edge {
        std::uint32_t place;
        bool begins;
        int row;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (rows[i].from < rows[i].toEnd) {
            edges.push_back({rows[i].from, true, row});
            edges.push_back({rows[i].toEnd, false, row});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.place < b.place; });

    // Sweep: the rows that hold the numbers between two edges are the open ones, and the
    // first of them in row order wins. Closed rows leave the heap only when they reach its top.
    std::priority_queue<int, std::vector<int>, std::greater<>> open;
    std::vector<bool> closed(rows.size());
    m_runStarts.push_back(0);
    m_runRows.push_back(-1);
    for (std::size_t i = 0; i < edges.size();) {
        const std::uint32_t place = edges[i].place;
        for (; i < edges.size() && edges[i].place == place; ++i) {
            if (edges[i].begins) {
                open.push(edges[i].row);
            } else {
                closed[static_cast<std::size_t>(edges[i].row)] = true;
            }
        }
        while (!open.empty() && closed[static_cast<std::size_t>(open.top())]) {
            open.pop();
        }
        const int winner = open.empty() ? -1 : open.top();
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
}

int RangeIndex::firstRow(std::uint32_t numberIndex) const {
    const auto run = std::upper_bound(m_runStarts.begin(), m_runStarts.end(), numberIndex) - 1;
    return m_runRows[static_cast<std::size_t>(run - m_runStarts.begin())];
}

RangeIndex::Bounds boundsOf(std::string_view from, std::string_view to) {
    return {directory::numbersBelow(from), directory::numbersUpTo(to)};
}
