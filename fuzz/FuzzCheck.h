#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property stops the fuzzer like a crash does, so that libFuzzer keeps the input.
// Not assert(): the fuzzers are built with NDEBUG.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

inline bool IsDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The helpers trim codes 0 to 32 from both ends of what they extract.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
