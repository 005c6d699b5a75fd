#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property stops the fuzzer like a crash does, so that libFuzzer keeps the input.
// Not assert(): the fuzzers are built with NDEBUG.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

inline bool isDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The helpers trim codes 0 to 32 from both ends of what they extract.
inline bool isSpaceOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Well-formed UTF-8, up to four bytes a character.
inline bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t len = lead < 0x80                             ? 1
                                : lead >= 0xC2 && (lead & 0xE0) == 0xC0 ? 2
                                : (lead & 0xF0) == 0xE0                 ? 3
                                : lead <= 0xF4 && (lead & 0xF8) == 0xF0 ? 4
                                                                        : 0;
        if (len == 0 || i + len > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}
