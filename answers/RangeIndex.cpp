#include "RangeIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <queue>

#include "NumberOrder.h"

RangeIndex::RangeIndex(std::span<const Bounds> rows) {
    // Where each row's numbers begin and end, as one list in number order.
    struct Edge {
        std::uint64_t place;
        bool begins;
        int row;
    };
    Table<Edge> edges;
    edges.reserve(2 * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (rows[i].from < rows[i].toEnd) {
            edges.push_back({rows[i].from, true, row});
            edges.push_back({rows[i].toEnd, false, row});
        }
    }
    // Registry files list their blocks in number order, most of them apart: the edges then
    // come nearly sorted, in long ascending runs that merging puts in order faster than
    // sorting from scratch.
    const auto byPlace = [](const Edge& a, const Edge& b) { return a.place < b.place; };
    std::vector<std::size_t> runs = {0};
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (edges[i].place < edges[i - 1].place) {
            runs.push_back(i);
        }
    }
    if (runs.size() > edges.size() / 64) {
        std::sort(edges.begin(), edges.end(), byPlace);
    } else if (runs.size() > 1) {
        // Merged pairwise through a second table of our own: the standard library's in-place
        // merge takes a buffer from the heap at every step.
        runs.push_back(edges.size());
        const auto at = [](auto& table, std::size_t i) {
            return table.begin() + static_cast<std::ptrdiff_t>(i);
        };
        Table<Edge> merged;
        merged.reserve(edges.size());
        for (std::size_t width = 1; width + 1 < runs.size(); width *= 2) {
            // Pairs of runs in order, so each merge goes on where the one before stopped.
            merged.clear();
            std::size_t i = 0;
            for (; i + width + 1 < runs.size(); i += 2 * width) {
                const std::size_t last = std::min(i + 2 * width, runs.size() - 1);
                std::merge(at(edges, runs[i]), at(edges, runs[i + width]),
                           at(edges, runs[i + width]), at(edges, runs[last]),
                           std::back_inserter(merged), byPlace);
            }
            // A run left without a partner goes over as it is.
            std::copy(at(edges, runs[std::min(i, runs.size() - 1)]), edges.end(),
                      std::back_inserter(merged));
            edges.swap(merged);
        }
    }

    // Sweep: the rows that hold the numbers between two edges are the open ones, and the
    // first of them in row order wins. Closed rows leave the heap only when they reach its top.
    std::priority_queue<int, std::vector<int>, std::greater<>> open;
    std::vector<bool> closed(rows.size());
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
    m_buckets.resize(buckets);
    std::size_t run = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint64_t first = static_cast<std::uint64_t>(b) << m_shift;
        while (run + 1 < m_runStarts.size() && m_runStarts[run + 1] <= first) {
            ++run;
        }
        m_buckets[b] = static_cast<std::uint32_t>(run);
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
