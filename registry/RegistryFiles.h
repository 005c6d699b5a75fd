#pragma once

#include <chrono>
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

// When a file counts as whole: another program writing it (`cp` over it, say) leaves it
// changing, so a file is read only once it has been left alone for `quiet`; one still changing
// after `bound` is refused.
struct QuietRule {
    std::chrono::milliseconds quiet{2000};
    std::chrono::milliseconds bound{60000};
};

// Waits until the file at `path` has been quiet by `rule`, saying on `log` that it waits; an
// error when it is still written after the bound. A stream, or a file that cannot be looked
// at, is for its reader to judge, and passes at once.
Status awaitQuiet(const std::string& path, const Log& log, const QuietRule& rule = {});

// Reads every file into `registry` once it is quiet, and again when it changed while it was
// read, naming each skipped row, each file that
// cannot be used and each file's sum on `log` as it goes. Fails when a file could not be used;
// every file is read and reported all the same.
Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams = Streams::Read,
                                                  const QuietRule& rule = {});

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
