#pragma once

#include <cstddef>
#include <string>

#include "Registry.h"

namespace registry {

// What one registry file holds, read whole into memory: a file that is rewritten or cut short
// while it is read can then only be told so, never take the reader down. Read under the bounds
// of LineReader.h.
struct FileBytes {
    std::string bytes;
    // Loaded when the bytes are whole; else why they are not, as a FileReport says it.
    Outcome outcome = Outcome::Loaded;
    std::string error;
};

FileBytes readFileBytes(const std::string& path, Streams streams = Streams::Read);

// The bounds: the published files are some 20 MB at most, their longest lines a few kB.
inline constexpr std::size_t kLargestFile = std::size_t{256} << 20;
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

}  // namespace registry
