#include "StringList.h"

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
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t brk = text.find_first_of("\r\n", pos);
        if (brk == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, brk - pos));
        const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
        pos = brk + (crlf ? 2 : 1);
    }
    return lines;
}

}  // namespace directory
