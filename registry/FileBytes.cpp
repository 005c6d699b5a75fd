/*
 * Reads a file whole through a LineReader, giving its bytes or the reason for failure.
 */
#include "FileBytes.h"

#include "LineReader.h"

namespace registry {

FileBytes readFileBytes(const std::string& path, Streams streams) {
    FileBytes file;
    LineReader reader(path, streams);
    file.bytes.reserve(reader.size());
    if (!reader.rest(file.bytes)) {
        // Drops pieces already appended.
        file.bytes = {};
        file.outcome = reader.outcome();
        file.error = reader.error();
    }
    return file;
}

}  // namespace registry
