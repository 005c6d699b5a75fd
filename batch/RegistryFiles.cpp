/*
 * Reads registry files one after another into a single registry, logging each file's skipped rows
 * and then its error or its sums. A file that fails makes the result false but does not stop the
 * rest, so one run reports on them all.
 */
#include "RegistryFiles.h"

#include <sys/stat.h>

bool loadRegistryFiles(const std::vector<std::string>& files, registry::Registry& registry,
                       std::ostream& log, std::vector<LoadedFile>* loaded) {
    bool ok = true;
    for (const std::string& file : files) {
        // Taken before reading, so a file rewritten meanwhile shows as older than it is,
        // never as newer than what was read.
        struct stat st {};
        // When stat fails the file is still read, and its recorded time becomes 0.
        const bool known = ::stat(file.c_str(), &st) == 0;
        const registry::FileReport report = registry.readFile(file);
        for (const registry::Problem& p : report.skipped) {
            log << file << ':' << p.line << ": " << p.reason << '\n';
        }
        if (report.status != registry::Status::Loaded) {
            log << "sotoskop-lookup: " << file << ": " << report.error << '\n';
            ok = false;
            continue;
        }
        log << file << ": " << report.loaded << " rows loaded, " << report.skipped.size()
            << " skipped";
        if (report.outsideMobile > 0) {
            log << "; " << report.outsideMobile
                << " of them have codes outside 900-999, which no mobile number matches";
        }
        log << '\n';
        // Only files that loaded get here, so the list can be shorter than `files`; callers may
        // pass null to go without it.
        if (loaded != nullptr) {
            loaded->push_back(
                {file, known ? static_cast<std::int64_t>(st.st_mtime) : 0, report.loaded});
        }
    }
    return ok;
}
