#include "Changes.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace update {

namespace {

// A block's bounds as one value: two numbers of at most ten digits each.
struct Bounds {
    std::uint64_t from = 0;
    std::uint64_t to = 0;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The standard library's hash of a number is the number itself, and bounds are alike in all
// but a few digits: mixed (splitmix64's finaliser), they spread over the buckets.
struct HashBounds {
    std::size_t operator()(const Bounds& b) const {
        std::uint64_t h = b.from ^ (b.to * 0x9E3779B97F4A7C15ULL);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

std::uint64_t number(std::string_view digits) {
    std::uint64_t n = 0;
    for (const char c : digits) {
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Told apart from a bound of the same value written with fewer digits.
    return n * 16 + digits.size();
}

Bounds key(const registry::Row& row) {
    return {number(row.from.view()), number(row.to.view())};
}

// RFC 4180: quoted when it holds a separator, a quote or a line break.
void writeField(std::string_view field, std::ostream& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        if (c == '"') {
            out << '"';
        }
        out << c;
    }
    out << '"';
}

}  // namespace

FileChanges compare(std::span<const registry::Row> before, std::span<const registry::Row> after) {
    // Where blocks overlap the first row answers, so a repeated block's later rows say nothing.
    std::unordered_map<Bounds, const registry::Row*, HashBounds> old;
    old.reserve(before.size());
    for (const registry::Row& row : before) {
        old.emplace(key(row), &row);
    }
    FileChanges changes;
    std::unordered_set<Bounds, HashBounds> kept;
    kept.reserve(after.size());
    for (const registry::Row& row : after) {
        const Bounds bounds = key(row);
        if (!kept.insert(bounds).second) {
            continue;
        }
        const auto found = old.find(bounds);
        if (found == old.end()) {
            ++changes.added;
            changes.blocks.push_back({std::string(row.from.view()), std::string(row.to.view()), "",
                                      std::string(row.operatorName), std::string(row.region)});
        } else if (found->second->operatorName != row.operatorName) {
            ++changes.changedOperator;
            changes.blocks.push_back({std::string(row.from.view()), std::string(row.to.view()),
                                      std::string(found->second->operatorName),
                                      std::string(row.operatorName), std::string(row.region)});
        }
    }
    for (const registry::Row& row : before) {
        const Bounds bounds = key(row);
        if (kept.contains(bounds) || old.at(bounds) != &row) {
            continue;
        }
        ++changes.removed;
        changes.blocks.push_back({std::string(row.from.view()), std::string(row.to.view()),
                                  std::string(row.operatorName), "", std::string(row.region)});
    }
    return changes;
}

void writeChangesHeader(std::ostream& out) {
    out << "code,from,to,old_operator,new_operator,region\n";
}

void writeChanges(const std::vector<BlockChange>& blocks, std::ostream& out) {
    for (const BlockChange& block : blocks) {
        const std::string_view from = block.from;
        const std::string_view to = block.to;
        out << from.substr(0, 3) << ',' << from.substr(3) << ',' << to.substr(3) << ',';
        writeField(block.oldOperator, out);
        out << ',';
        writeField(block.newOperator, out);
        out << ',';
        writeField(block.region, out);
        out << '\n';
    }
}

}  // namespace update
