#pragma once

#include <cstddef>
#include <string>

namespace text {

// "8 KiB", "1 MiB": a limit as a message names it, so that the message follows the limit.
inline std::string sizeInWords(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace text
