#include "Changes.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace update {

namespace {

std::string key(const registry::Row& row) {
    std::string bounds(row.from.view());
    bounds.push_back('-');
    bounds.append(row.to.view());
    return bounds;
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
    std::unordered_map<std::string, const registry::Row*> old;
    old.reserve(before.size());
    for (const registry::Row& row : before) {
        old.emplace(key(row), &row);
    }
    FileChanges changes;
    std::unordered_set<std::string> kept;
    kept.reserve(after.size());
    for (const registry::Row& row : after) {
        std::string bounds = key(row);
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
        std::string bounds = key(row);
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
