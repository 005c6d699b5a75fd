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

// work(i) for every i below `count`, side by side, a core each.
template <typename Work>
void eachOnItsCore(std::size_t count, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            work(i);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        threads.emplace_back(take);
    }
    take();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// What the files held and what is said of them, in the order given.
Result<std::vector<LoadedFile>> tellAndAppend(const std::vector<std::string>& files,
                                              std::vector<FileRead>& reads, Registry& registry,
                                              const Log& log) {
    std::vector<LoadedFile> loaded;
    Status failed;
    if (reads.size() > 1) {
        std::size_t rows = registry.rows().size();
        for (const FileRead& read : reads) {
            rows += read.rows.rows().size();
        }
        registry.reserveRows(rows);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const FileReport& report = reads[i].report;
        // The lines skipped and those read in the other encoding, in line order.
        std::vector<Problem> told = report.skipped;
        told.insert(told.end(), report.remarks.begin(), report.remarks.end());
        std::stable_sort(told.begin(), told.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        for (const Problem& p : told) {
            log.row(file, p.line, p.reason);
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

// Every file's rows, read side by side from contentsOf(i), then told and kept in order.
template <typename ContentsOf>
Result<std::vector<LoadedFile>> readEach(const std::vector<std::string>& paths, Registry& registry,
                                         const Log& log, const ContentsOf& contentsOf) {
    std::vector<FileRead> reads(paths.size());
    eachOnItsCore(paths.size(), [&](std::size_t i) {
        const FileContents& contents = contentsOf(i);
        reads[i].report = reads[i].rows.read(contents.bytes);
        reads[i].modified = contents.modified;
    });
    return tellAndAppend(paths, reads, registry, log);
}

}  // namespace

FileContents readFileContents(const std::string& path, Streams streams) {
    FileContents contents;
    contents.path = path;
    // Taken before reading, so a file rewritten meanwhile shows as older than it is, never as
    // newer than what was read.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        contents.modified = static_cast<std::int64_t>(st.st_mtime);
    }
    contents.bytes = readFileBytes(path, streams);
    return contents;
}

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams) {
    // Each file's bytes go as soon as its rows are read.
    return readEach(files, registry, log,
                    [&](std::size_t i) { return readFileContents(files[i], streams); });
}

Result<std::vector<LoadedFile>> loadRegistryContents(const std::vector<FileContents>& files,
                                                     Registry& registry, const Log& log) {
    std::vector<std::string> paths;
    for (const FileContents& contents : files) {
        paths.push_back(contents.path);
    }
    return readEach(paths, registry, log,
                    [&](std::size_t i) -> const FileContents& { return files[i]; });
}

}  // namespace registry
