#include "RegistryFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace registry {
namespace {

// One file read on its own: its rows apart, and when it was written.
struct FileRead {
    Registry rows;
    FileReport report;
    std::int64_t modified = 0;
};

FileRead readOne(const std::string& file, Streams streams) {
    FileRead read;
    // Taken before reading, so a file rewritten meanwhile shows as older than it is, never as
    // newer than what was read.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        read.modified = static_cast<std::int64_t>(st.st_mtime);
    }
    read.report = read.rows.readFile(file, streams);
    return read;
}

}  // namespace

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams) {
    // The files are read side by side, a core each; what they hold and what is said of them
    // then goes in the order given.
    std::vector<FileRead> reads(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            reads[i] = readOne(files[i], streams);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(files.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::vector<LoadedFile> loaded;
    Status failed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const FileReport& report = reads[i].report;
        // The lines skipped and those read in the other encoding, in line order.
        std::vector<Problem> told = report.skipped;
        told.insert(told.end(), report.remarks.begin(), report.remarks.end());
        std::stable_sort(told.begin(), told.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        for (const Problem& p : told) {
            log.note(file + ':' + std::to_string(p.line) + ": " + p.reason);
        }
        if (report.outcome != Outcome::Loaded) {
            log.say(file + ": " + report.error);
            if (failed) {
                failed = Status::error(file + ": " + report.error);
            }
            continue;
        }
        log.note(file + ": " + std::to_string(report.loaded) + " rows loaded, " +
                 std::to_string(report.skipped.size()) + " skipped");
        registry.append(std::move(reads[i].rows));
        loaded.push_back({file, reads[i].modified, report.loaded});
    }
    if (!failed) {
        return failed;
    }
    return loaded;
}

}  // namespace registry
