#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace registry
