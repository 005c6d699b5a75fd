/*
 * Cuts each added text into lines and files them by position, copying no line. Both ways of adding
 * end in splitLines, whose views point into one buffer that the item's shared owner keeps alive. A
 * view must not outlive the last such owner.
 */
#include "StringList.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace directory {

void StringList::add(int ident, std::string_view text) {
    auto copy = std::make_shared<const std::string>(text);
    // The view is taken from the shared copy, not the caller's text; moving the pointer leaves the
    // characters where they are.
    const std::string_view kept = *copy;
    add(ident, kept, std::move(copy));
}

void StringList::add(int ident, std::string_view text, std::shared_ptr<const void> owner) {
    m_items.push_back(Item{ident, splitLines(text), std::move(owner)});
}

// A later add may move the items, so the pointer holds only until then.
const StringList::Item* StringList::at(int position) const {
    if (position < 0 || position >= count()) {
        return nullptr;
    }
    return &m_items[static_cast<std::size_t>(position)];
}

std::vector<std::string_view> StringList::splitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    const char* const end = text.data() + text.size();
    const char* pos = text.data();
    // The next CR and the next LF, each searched for again only once passed: the text is
    // read twice at most, whatever its breaks.
    const auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* nextCr = next(pos, '\r');
    const char* nextLf = next(pos, '\n');
    while (pos != end) {
        // A break that was not found stays at end, never below pos, so it is not searched for
        // again.
        if (nextCr < pos) {
            nextCr = next(pos, '\r');
        }
        if (nextLf < pos) {
            nextLf = next(pos, '\n');
        }
        const char* const brk = std::min(nextCr, nextLf);
        lines.emplace_back(pos, static_cast<std::size_t>(brk - pos));
        if (brk == end) {
            break;
        }
        // For "a\r\nb" brk is 1 and pos becomes 3, so the LF at 2 makes no empty line.
        const bool crlf = *brk == '\r' && brk + 1 != end && brk[1] == '\n';
        pos = brk + (crlf ? 2 : 1);
    }
    return lines;
}

}  // namespace directory
