#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "LargeTable.h"

// The answer of a first-match range search for every number at once: the numbers split into
// runs that share their first containing row. A lookup is then a binary search instead of a
// walk over every row; the answers are those of the walk. Built from each row's bounds in row
// order, whether the rows come from the built-in table or from a registry file.
class RangeIndex {
  public:
    // The numbers a row holds, from `from` up to, not including, `toEnd`; empty when `toEnd` is
    // not above `from`. The built-in directory counts its numbers by their indexes among the
    // number texts (NumberOrder.h), a registry by the national numbers themselves.
    struct Bounds {
        std::uint64_t from = 0;
        std::uint64_t toEnd = 0;
    };

    explicit RangeIndex(std::span<const Bounds> rows);
    // The same, each row's bounds asked for as they are needed rather than held in a table.
    RangeIndex(std::size_t rows, const std::function<Bounds(std::size_t)>& boundsOf);

    // The first row that holds the number, or -1.
    int firstRow(std::uint64_t number) const;

  private:
    void placeBuckets();

    // Run i covers the numbers from m_runStarts[i] up to the next start.
    text::LargeTable<std::uint64_t> m_runStarts;
    text::LargeTable<int> m_runRows;
    // The run that holds the first number of each bucket of 2^m_shift numbers: a search starts
    // within its bucket's few runs, not among all of them, which in a registry of every code are
    // hundreds of thousands, too many for the cache.
    text::LargeTable<std::uint32_t> m_buckets;
    unsigned m_shift = 0;
};

// The number texts between two bound texts, compared as texts, as the window's walk compares
// them.
RangeIndex::Bounds boundsOf(std::string_view from, std::string_view to);
