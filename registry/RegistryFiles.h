#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "Log.h"
#include "Registry.h"
#include "Status.h"

namespace registry {

// A registry file as it was read: where, when it was last written, how many rows it gave.
struct LoadedFile {
    std::string path;
    // Seconds since 1970 (UTC).
    std::int64_t modified = 0;
    std::size_t rows = 0;
};

// Reads every file into `registry`, naming each skipped row, each file that cannot be used and
// each file's sum on `log` as it goes. Fails when a file could not be used; every file is
// read and reported all the same.
Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams = Streams::Read);

// A registry file's bytes as read, kept: whoever must load the same rows again elsewhere
// (another process, another machine) carries these rather than the file's name.
struct FileContents {
    std::string path;
    // Seconds since 1970 (UTC), taken before the bytes were read.
    std::int64_t modified = 0;
    FileBytes bytes;
};

FileContents readFileContents(const std::string& path, Streams streams = Streams::Read);

// What loadRegistryFiles does, from bytes read before: the same rows, the same messages.
Result<std::vector<LoadedFile>> loadRegistryContents(const std::vector<FileContents>& files,
                                                     Registry& registry, const Log& log);

}  // namespace registry
