#include "RegistryFiles.h"

#include <sys/stat.h>

namespace registry {

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log) {
    std::vector<LoadedFile> loaded;
    Status failed;
    for (const std::string& file : files) {
        // Taken before reading, so a file rewritten meanwhile shows as older than it is,
        // never as newer than what was read.
        struct stat st {};
        const bool known = ::stat(file.c_str(), &st) == 0;
        const FileReport report = registry.readFile(file);
        for (const Problem& p : report.skipped) {
            log.note(file + ':' + std::to_string(p.line) + ": " + p.reason);
        }
        if (report.outcome != Outcome::Loaded) {
            log.say(file + ": " + report.error);
            if (failed) {
                failed = Status::error(file + ": " + report.error);
            }
            continue;
        }
        std::string sum = file + ": " + std::to_string(report.loaded) + " rows loaded, " +
                          std::to_string(report.skipped.size()) + " skipped";
        if (report.outsideMobile > 0) {
            sum += "; " + std::to_string(report.outsideMobile) +
                   " of them have codes outside 900-999, which no mobile number matches";
        }
        log.note(sum);
        loaded.push_back({file, known ? static_cast<std::int64_t>(st.st_mtime) : 0, report.loaded});
    }
    if (!failed) {
        return failed;
    }
    return loaded;
}

}  // namespace registry
