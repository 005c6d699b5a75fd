#pragma once

#include <functional>
#include <string>
#include <string_view>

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
    // Read in pieces (readFilePieces): the pieces went to their reader, and the bytes are no
    // longer held.
    bool inPieces = false;
    // Loaded when the bytes are whole; else why they are not, as a FileReport says it.
    Outcome outcome = Outcome::Loaded;
    std::string error;
};

FileBytes readFileBytes(const std::string& path, Streams streams = Streams::Read);

// A piece of a file read in pieces: whole lines, all but the last piece ending in a line end.
// The reader says whether it takes it; a piece it turns down has the file read whole instead.
using OnPiece = std::function<bool(std::string_view piece, bool last)>;

// The same, but a regular file of more than a piece goes to onPiece a piece at a time, each
// read while it is still in the cache, and no more than a piece or a line is held at once. When
// every piece was taken, `inPieces` is set and `bytes` is empty; otherwise `bytes` holds the
// whole file, as readFileBytes gives it. The outcome covers the whole file, pieces taken or
// not: a file cut short after its first pieces is Changed all the same.
FileBytes readFilePieces(const std::string& path, Streams streams, std::size_t pieceSize,
                         const OnPiece& onPiece);

// The bounds: the published files are some 20 MB at most, their longest lines a few kB.
inline constexpr std::size_t kLargestFile = std::size_t{256} << 20;
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

}  // namespace registry
