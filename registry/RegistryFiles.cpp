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
        // A first file read in pieces has room for all the rows: the others join its rows
        // where they lie instead of all of them moving to a table of their own.
        const auto first = std::find_if(reads.begin(), reads.end(), [](const FileRead& read) {
            return read.report.outcome == Outcome::Loaded;
        });
        if (!registry.rows().empty() || first == reads.end() ||
            first->rows.rows().capacity() < rows) {
            registry.reserveRows(rows);
        }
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

// When the file was last written, taken before reading it, so that a file rewritten meanwhile
// shows as older than it is, never as newer than what was read.
std::int64_t modifiedTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

}  // namespace

FileContents readFileContents(const std::string& path, Streams streams) {
    FileContents contents;
    contents.path = path;
    contents.modified = modifiedTime(path);
    contents.bytes = readFileBytes(path, streams);
    return contents;
}

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams) {
    std::vector<FileRead> reads(files.size());
    eachOnItsCore(files.size(), [&](std::size_t i) {
        reads[i].modified = modifiedTime(files[i]);
        reads[i].report = reads[i].rows.readFile(files[i], streams);
    });
    return tellAndAppend(files, reads, registry, log);
}

Result<std::vector<LoadedFile>> loadRegistryContents(const std::vector<FileContents>& files,
                                                     Registry& registry, const Log& log) {
    std::vector<std::string> paths;
    for (const FileContents& contents : files) {
        paths.push_back(contents.path);
    }
    std::vector<FileRead> reads(files.size());
    eachOnItsCore(files.size(), [&](std::size_t i) {
        reads[i].report = reads[i].rows.read(files[i].bytes);
        reads[i].modified = files[i].modified;
    });
    return tellAndAppend(paths, reads, registry, log);
}

}  // namespace registry
