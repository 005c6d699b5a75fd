#pragma once

#include <string_view>

// Whether any character of the text is one that a format must write otherwise. One pass
// without an early way out, which the compiler turns into a few wide comparisons.
template <typename Special>
bool anyOf(std::string_view text, Special special) {
    unsigned any = 0;
    for (const char c : text) {
        any |= special(static_cast<unsigned char>(c));
    }
    return any != 0;
}
