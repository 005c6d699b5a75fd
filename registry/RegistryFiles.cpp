#include "RegistryFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace registry {
namespace {

// When the file was last written, taken before reading it, so that a file rewritten meanwhile
// shows as older than it is, never as newer than what was read.
std::int64_t modifiedTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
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

Result<std::vector<LoadedFile>> loadRegistryFiles(const std::vector<std::string>& files,
                                                  Registry& registry, const Log& log,
                                                  Streams streams) {
    Account account(log);
    for (const std::string& file : files) {
        const std::int64_t modified = modifiedTime(file);
        account.add(file, modified, registry.readFile(file, streams));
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
