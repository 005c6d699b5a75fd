/*
 * Writes a text as a quoted JSON string, copied whole when a scan finds nothing to escape,
 * otherwise byte by byte.
 */
#include "Json.h"

#include <cstdio>

#include "SpecialCharacters.h"

void appendJsonString(std::string_view text, std::string& out) {
    out.push_back('"');
    if (!anyOf(text, [](unsigned char c) {
            return unsigned{c == '"'} | unsigned{c == '\\'} | unsigned{c < 0x20} |
                   unsigned{c == 0x7F};
        })) {
        out.append(text).push_back('"');
        return;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out.append(escaped);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}
