#pragma once

#include <cstdint>
#include <vector>

#include "Directory.h"

// The answer of the range and link searches for every number at once, built from loaded
// tables: the numbers split into runs that share their first containing row, and each row's
// first link row. A lookup is then a binary search instead of a walk over every row; the
// verdicts are those of the walk.
class RangeIndex {
  public:
    explicit RangeIndex(const directory::Directory& directory);

    // The first range row that holds the number with this index (NumberOrder.h), or -1.
    int firstRow(std::uint32_t numberIndex) const;
    // The first link row whose key is the operator and region of the range row, or -1.
    int linkRow(int rangeRow) const { return m_linkRows[static_cast<std::size_t>(rangeRow)]; }

  private:
    // Run i covers the numbers from m_runStarts[i] up to the next start.
    std::vector<std::uint32_t> m_runStarts;
    std::vector<int> m_runRows;
    std::vector<int> m_linkRows;
};
