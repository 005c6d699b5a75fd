#pragma once

#include <string>

#include "ByteBuffer.h"

#include "Registry.h"

namespace registry {

// What one registry file holds, read whole into memory: a file that is rewritten or cut short
// while it is read can then only be told so, never take the reader down. Anything that is not
// a registry file is told apart early, before it can take much memory or time: binary data by
// its first block, a file beyond the size any registry has, a line beyond any row's length.
// Pipes and devices are read as streams, under the same bounds: opening one never waits, but
// reading a pipe waits for its writer as any reader of a pipe does; or they are refused, where
// nothing may wait.
struct FileBytes {
    text::ByteBuffer bytes;
    // Lines in the bytes, as a reader that places a row a line may want to know beforehand.
    std::size_t lines = 0;
    // Loaded when the bytes are whole; else why they are not, as a FileReport says it.
    Outcome outcome = Outcome::Loaded;
    std::string error;
};

FileBytes readFileBytes(const std::string& path, Streams streams = Streams::Read);

// The bounds: the published files are some 20 MB at most, their longest lines a few kB.
inline constexpr std::size_t kLargestFile = std::size_t{256} << 20;
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

}  // namespace registry
