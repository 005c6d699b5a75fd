#include "StringList.h"

#include <algorithm>

namespace directory {

void StringList::Add(int ident, std::string_view text) {
    m_items.push_back(Item{ident, SplitLines(text)});
}

const StringList::Item* StringList::At(int position) const {
    if (position < 0 || position >= Count()) {
        return nullptr;
    }
    return &m_items[static_cast<std::size_t>(position)];
}

std::vector<std::string> StringList::SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::vector<std::string> lines;
    // At most one line per break and one after the last; the unused tail is never touched.
    lines.reserve(static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isBreak)) + 1);
    const char* const end = text.data() + text.size();
    const char* pos = text.data();
    while (pos != end) {
        const char* const brk = std::find_if(pos, end, isBreak);
        lines.emplace_back(pos, brk);
        if (brk == end) {
            break;
        }
        const bool crlf = *brk == '\r' && brk + 1 != end && brk[1] == '\n';
        pos = brk + (crlf ? 2 : 1);
    }
    return lines;
}

}  // namespace directory
