#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Registry.h"

// A registry file as it was read: where, when it was last written, how many rows it gave.
struct LoadedFile {
    std::string path;
    // Seconds since 1970 (UTC).
    std::int64_t modified = 0;
    std::size_t rows = 0;
};

// Reads every file into `registry`, naming each skipped row and summing each file up on
// `log`. False when a file could not be used; every file is reported all the same.
bool loadRegistryFiles(const std::vector<std::string>& files, registry::Registry& registry,
                       std::ostream& log, std::vector<LoadedFile>* loaded = nullptr);
