#include "RegistryFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace registry {
namespace {

// When the file was last written, taken before reading it, so that a file rewritten meanwhile
// shows as older than it is, never as newer than what was read.
std::int64_t modifiedTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

// What tells a file's writing: a rewrite moves its time or size, a rename gives another inode.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string secondsInWords(std::chrono::milliseconds time) {
    const auto tenths = (time.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        // Appended in two: GCC 12 takes "." + a string for an overlapping copy in release.
        text += '.';
        text += std::to_string(tenths % 10);
    }
    return text + " s";
}

// What is said of the files as each is read, in the order given, and what they gave. Files are
// read into the one registry in turn, so that each row is placed once.
class Account {
  public:
    explicit Account(const Log& log) : m_log(log) {}

    void add(const std::string& file, std::int64_t modified, const FileReport& report) {
        // The lines skipped and those read in the other encoding, in line order.
        std::vector<Problem> told = report.skipped;
        told.insert(told.end(), report.remarks.begin(), report.remarks.end());
        std::stable_sort(told.begin(), told.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        for (const Problem& p : told) {
            m_log.row(file, p.line, p.reason);
        }
        if (report.outcome != Outcome::Loaded) {
            m_log.say(file + ": " + report.error);
            if (m_firstFailure.ok()) {
                m_firstFailure = Status::error(file + ": " + report.error);
            }
            return;
        }
        m_log.note(file + ": " + std::to_string(report.loaded) + " rows loaded, " +
                   std::to_string(report.skipped.size()) + " skipped");
        m_loaded.push_back({file, modified, report.loaded});
    }

    // The files loaded, or the first that could not be used.
    Result<std::vector<LoadedFile>> result() && {
        if (!m_firstFailure.ok()) {
            return m_firstFailure;
        }
        return std::move(m_loaded);
    }

  private:
    const Log& m_log;
    std::vector<LoadedFile> m_loaded;
    Status m_firstFailure;
};

}  // namespace

FileContents readFileContents(const std::string& path, Streams streams) {
    FileContents contents;
    contents.path = path;
    contents.modified = modifiedTime(path);
    contents.bytes = readFileBytes(path, streams);
    return contents;
}

Status awaitQuiet(const std::string& path, const Log& log, const QuietRule& rule) {
    using Clock = std::chrono::steady_clock;
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) {
        return {};
    }
    // The file's own time says it has been left alone long enough, unless it lies ahead of
    // the clock: then only watching it tells.
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(seen.st_mtim.tv_sec) +
            std::chrono::nanoseconds(seen.st_mtim.tv_nsec)));
    const auto now = std::chrono::system_clock::now();
    if (written <= now && now - written >= rule.quiet) {
        return {};
    }
    log.say(path + ": written in the last " + secondsInWords(rule.quiet) +
            "; read once it has been left alone that long");
    const Clock::time_point start = Clock::now();
    Clock::time_point quietSince = start;
    const auto step = std::min<std::chrono::milliseconds>(
        rule.quiet / 10 + std::chrono::milliseconds(1), std::chrono::milliseconds(100));
    while (Clock::now() - quietSince < rule.quiet) {
        if (Clock::now() - start >= rule.bound) {
            return Status::error("still being written after " + secondsInWords(rule.bound) +
                                 ": write the new file beside it and rename it over this one");
        }
        std::this_thread::sleep_for(step);
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0) {
            return {};  // gone: its reader says so
        }
        if (!sameState(seen, now)) {
            seen = now;
            quietSince = Clock::now();
        }
    }
    return {};
}

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams, const QuietRule& rule) {
    using Clock = std::chrono::steady_clock;
    Account account(log);
    for (const std::string& file : files) {
        const Clock::time_point start = Clock::now();
        while (true) {
            if (Status quiet = awaitQuiet(file, log, rule); !quiet) {
                FileReport refused;
                refused.outcome = Outcome::Changed;
                refused.error = quiet.message();
                account.add(file, 0, refused);
                break;
            }
            const std::int64_t modified = modifiedTime(file);
            FileReport report = registry.readFile(file, streams);
            // Written again while it was read: read again once it is quiet, within the bound.
            if (report.outcome == Outcome::Changed && Clock::now() - start < rule.bound) {
                log.say(file + ": " + report.error + "; read again once it has been left alone");
                continue;
            }
            account.add(file, modified, report);
            break;
        }
    }
    return std::move(account).result();
}

Result<std::vector<LoadedFile>> loadRegistryContents(const std::vector<FileContents>& files,
                                                     Registry& registry, const Log& log) {
    Account account(log);
    for (const FileContents& contents : files) {
        account.add(contents.path, contents.modified, registry.read(contents.bytes));
    }
    return std::move(account).result();
}

}  // namespace registry
