#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "Registry.h"

namespace update {

// A block, by its bounds, that one file's new version added, removed or gave to another
// operator. An operator is empty on the side where the block is missing.
struct BlockChange {
    std::string from;  // ten digits
    std::string to;
    std::string oldOperator;
    std::string newOperator;
    std::string region;

    friend bool operator==(const BlockChange&, const BlockChange&) = default;
};

struct FileChanges {
    std::size_t added = 0;
    std::size_t removed = 0;
    std::size_t changedOperator = 0;
    // In the new file's order, then the removed blocks in the old file's.
    std::vector<BlockChange> blocks;
};

// What changed between two versions of one file. A block is known by its bounds: one split
// in two is removed, and its halves added.
FileChanges compare(std::span<const registry::Row> before, std::span<const registry::Row> after);

// The header and the blocks as CSV: code, from, to, old operator, new operator, region.
void writeChangesHeader(std::ostream& out);
void writeChanges(const std::vector<BlockChange>& blocks, std::ostream& out);

}  // namespace update
