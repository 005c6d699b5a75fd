#include "RangeIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <queue>

#include "LargeTable.h"
#include "NumberOrder.h"

namespace {

// Where a row's numbers begin or end.
struct Edge {
    std::uint64_t place;
    bool begins;
    int row;
};

// Every row's two edges, in number order.
text::LargeTable<Edge> sortedEdges(std::size_t rows,
                                   const std::function<RangeIndex::Bounds(std::size_t)>& boundsOf) {
    text::LargeTable<Edge> edges;
    edges.reserve(2 * rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const RangeIndex::Bounds bounds = boundsOf(i);
        if (bounds.from < bounds.toEnd) {
            edges.push_back({bounds.from, true, static_cast<int>(i)});
            edges.push_back({bounds.toEnd, false, static_cast<int>(i)});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.place < b.place; });
    return edges;
}

}  // namespace

RangeIndex::RangeIndex(std::span<const Bounds> rows)
    : RangeIndex(rows.size(), [&](std::size_t i) { return rows[i]; }) {}

RangeIndex::RangeIndex(std::size_t rows, const std::function<Bounds(std::size_t)>& boundsOf) {
    const text::LargeTable<Edge> edges = sortedEdges(rows, boundsOf);
    // Sweep: the rows that hold the numbers between two edges are the open ones, and the
    // first of them in row order wins. Closed rows leave the heap only when they reach its top.
    std::priority_queue<int, std::vector<int>, std::greater<>> open;
    std::vector<bool> closed(rows);
    m_runStarts.reserve(edges.size() + 1);
    m_runRows.reserve(edges.size() + 1);
    m_runStarts.push_back(0);
    m_runRows.push_back(-1);
    for (std::size_t i = 0; i < edges.size();) {
        const std::uint64_t place = edges[i].place;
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
    placeBuckets();
}

void RangeIndex::placeBuckets() {
    // About two buckets a run, up to a quarter of a million of them.
    const unsigned bucketBits =
        std::min<unsigned>(18, static_cast<unsigned>(std::bit_width(m_runStarts.size())) + 1);
    const unsigned width = static_cast<unsigned>(std::bit_width(m_runStarts.back()));
    m_shift = width > bucketBits ? width - bucketBits : 0;
    const std::size_t buckets = static_cast<std::size_t>(m_runStarts.back() >> m_shift) + 2;
    m_buckets.reserve(buckets);
    std::size_t run = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint64_t first = static_cast<std::uint64_t>(b) << m_shift;
        while (run + 1 < m_runStarts.size() && m_runStarts[run + 1] <= first) {
            ++run;
        }
        m_buckets.push_back(static_cast<std::uint32_t>(run));
    }
}

int RangeIndex::firstRow(std::uint64_t number) const {
    const std::uint64_t bucket = number >> m_shift;
    if (bucket + 1 >= m_buckets.size()) {
        return m_runRows.back();  // past the last run's start
    }
    // The runs that begin in this bucket, and the one that holds its first number.
    const auto first = m_runStarts.begin() + m_buckets[bucket];
    const auto last = m_runStarts.begin() + m_buckets[bucket + 1] + 1;
    const auto run = std::upper_bound(first, last, number) - 1;
    return m_runRows[static_cast<std::size_t>(run - m_runStarts.begin())];
}

RangeIndex::Bounds boundsOf(std::string_view from, std::string_view to) {
    return {directory::numbersBelow(from), directory::numbersUpTo(to)};
}
