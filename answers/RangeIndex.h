#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The answer of a first-match range search for every number at once: the numbers split into
// runs that share their first containing row. A lookup is then a binary search instead of a
// walk over every row; the answers are those of the walk. Built from each row's bounds in row
// order, whether the rows come from the built-in table or from a registry file.
class RangeIndex {
  public:
    // The numbers a row holds: the indexes (NumberOrder.h) from `from` up to, not including,
    // `toEnd`; empty when `toEnd` is not above `from`.
    struct Bounds {
        std::uint32_t from = 0;
        std::uint32_t toEnd = 0;
    };

    explicit RangeIndex(std::span<const Bounds> rows);

    // The first row that holds the number with this index, or -1.
    int firstRow(std::uint32_t numberIndex) const;

  private:
    // Run i covers the numbers from m_runStarts[i] up to the next start.
    std::vector<std::uint32_t> m_runStarts;
    std::vector<int> m_runRows;
};

// The numbers between two bound texts, compared as texts, as the walk compares them.
RangeIndex::Bounds boundsOf(std::string_view from, std::string_view to);
