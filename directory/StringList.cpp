#include "StringList.h"

#include <algorithm>
#include <utility>

namespace directory {

void StringList::Add(int ident, std::string_view text) {
    auto copy = std::make_shared<const std::string>(text);
    const std::string_view kept = *copy;
    Add(ident, kept, std::move(copy));
}

void StringList::Add(int ident, std::string_view text, std::shared_ptr<const void> owner) {
    m_items.push_back(Item{ident, SplitLines(text), std::move(owner)});
}

const StringList::Item* StringList::At(int position) const {
    if (position < 0 || position >= Count()) {
        return nullptr;
    }
    return &m_items[static_cast<std::size_t>(position)];
}

std::vector<std::string_view> StringList::SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::vector<std::string_view> lines;
    // At most one line per break and one after the last; the unused tail is never touched.
    lines.reserve(static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isBreak)) + 1);
    const char* const end = text.data() + text.size();
    const char* pos = text.data();
    while (pos != end) {
        const char* const brk = std::find_if(pos, end, isBreak);
        lines.emplace_back(pos, static_cast<std::size_t>(brk - pos));
        if (brk == end) {
            break;
        }
        const bool crlf = *brk == '\r' && brk + 1 != end && brk[1] == '\n';
        pos = brk + (crlf ? 2 : 1);
    }
    return lines;
}

}  // namespace directory
