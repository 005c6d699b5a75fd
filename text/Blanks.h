#pragma once

#include <string_view>

namespace text {

// A blank inside a line of text: a space or a tab, as fields and header values are padded.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks around it.
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace text
