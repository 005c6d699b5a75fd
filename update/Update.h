#pragma once

#include <chrono>
#include <string>

#include "Log.h"

namespace update {

// Where the regulator publishes its files.
inline constexpr const char* kRegulatorSite = "https://opendata.digital.gov.ru/downloads/";

struct UpdateOptions {
    std::string dir;
    // The base the four file names are appended to.
    std::string from = kRegulatorSite;
    // Certificates to trust in place of the system's; empty for the system's.
    std::string caFile;
    // Where the blocks that changed go as CSV; empty for nowhere.
    std::string changesFile;
    // Takes a file with under half the rows of the one it replaces.
    bool force = false;
    std::chrono::seconds stall{30};
    std::string userAgent;
    // Draws a progress bar on standard error; else one line per file.
    bool terminal = false;
};

enum class UpdateOutcome { Updated, NothingNew, Failed };

// Fetches the regulator's files into a new set in `options.dir` and puts it in use when every
// file came whole and reads as a registry. Says what it did, and what changed, on `log`; on
// failure the set in use stays as it was.
UpdateOutcome runUpdate(const UpdateOptions& options, const Log& log);

}  // namespace update
