/*
 * Renews the set of registry files in a folder as one step that happens whole or not at all. A run
 * locks the folder, stages a new set, fills it with fetched files or with the unchanged ones of
 * the set in use, checks what changed, and installs the stage last. Downloads come one after
 * another, while changed files are parsed on threads of their own; the check collects those parses
 * through futures keyed by file name. A failure on the way drops the stage, so nothing half done
 * is put in use.
 */
#include "Update.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sstream>

#include "Changes.h"
#include "FileBytes.h"
#include "Registry.h"
#include "RegistryDir.h"
#include "SetFolder.h"
#include "Transfer.h"

namespace update {

namespace {

using Clock = std::chrono::steady_clock;

// Beside each set: where its files came from and what the server said of their versions.
constexpr std::string_view kFetchedName = "fetched.tsv";

// One row of that file, under the file's name as key. The address is kept because the validators
// mean something only to the server and path they came from.
struct Fetched {
    std::string url;
    Validators validators;
};

// A file that is missing or cannot be opened gives an empty map, and then each file is asked for
// without validators. A row with fewer than four columns leaves the remaining fields empty; of two
// rows with one name, the later counts.
std::map<std::string, Fetched> readFetched(const std::string& set) {
    std::map<std::string, Fetched> fetched;
    std::ifstream in(set + "/" + std::string(kFetchedName));
    for (std::string line; std::getline(in, line);) {
        std::array<std::string, 4> fields;
        std::istringstream columns(line);
        for (std::string& field : fields) {
            std::getline(columns, field, '\t');
        }
        fetched[fields[0]] = {fields[1], {fields[2], fields[3]}};
    }
    return fetched;
}

Status writeFetched(const std::string& set, const std::map<std::string, Fetched>& fetched) {
    const std::string path = set + "/" + std::string(kFetchedName);
    std::ofstream out(path);
    for (const auto& [name, file] : fetched) {
        out << name << '\t' << file.url << '\t' << file.validators.etag << '\t'
            << file.validators.lastModified << '\n';
    }
    // Closing writes out what is still buffered, so that a full disk shows in the stream's state
    // before it is tested.
    out.close();
    return out ? Status() : Status::error(path + ": " + std::strerror(errno));
}

// A file read as a registry, kept with its rows.
struct Loaded {
    registry::Registry registry;
    registry::FileReport report;
};

// Starts reading at once on another thread. The path is moved into the task, which may outlive the
// caller's string. A future from std::async waits in its destructor, so the read has ended by the
// time the maps of Run are gone.
std::future<Loaded> loadLater(std::string path) {
    return std::async(std::launch::async, [path = std::move(path)] {
        Loaded loaded;
        loaded.report = loaded.registry.readFile(path, registry::Streams::Refuse);
        return loaded;
    });
}

// Compares the sizes first, so files of different length are told apart without reading them. A
// file that cannot be opened counts as different, which makes the caller keep the fetched one.
bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    struct stat leftInfo {};
    struct stat rightInfo {};
    if (!left || !right || ::stat(a.c_str(), &leftInfo) != 0 ||
        ::stat(b.c_str(), &rightInfo) != 0 || leftInfo.st_size != rightInfo.st_size) {
        return false;
    }
    std::vector<char> x(std::size_t{64} << 10);
    std::vector<char> y(x.size());
    // A short last block ends the loop only after it has been compared, as gcount() tells how many
    // bytes came. For 100000 bytes the blocks are 65536 and 34464.
    while (left && right) {
        left.read(x.data(), static_cast<std::streamsize>(x.size()));
        right.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (left.gcount() != right.gcount() ||
            !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) {
            return false;
        }
    }
    // Both must have stopped at their end: a read error stops the loop too, and then the files are
    // not called the same.
    return left.eof() && right.eof();
}

// A file of the set in use into the new one: a second name for the same bytes where the file
// system allows, else a copy.
Status carryOver(const std::string& from, const std::string& to) {
    // link() refuses a name that exists, so the caller must have removed the download first.
    // Afterwards both sets share one file on disk, and writing to it in place would change both;
    // replace such files, do not edit them.
    if (::link(from.c_str(), to.c_str()) == 0) {
        return {};
    }
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    return in && out ? Status() : Status::error(std::string("copying: ") + std::strerror(errno));
}

// Decimal megabytes with one digit: 1234567 bytes read "1.2 MB".
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// A bar that redraws one line of the terminal, a few times a second.
ProgressSink progressBar(std::string_view name, Clock::time_point start) {
    // The closure keeps the time of the last drawing between calls, hence mutable. It owns a copy
    // of the name, because the sink is called after this function has returned.
    return [name = std::string(name), start, last = Clock::time_point()](
               std::uint64_t done, std::uint64_t total) mutable {
        const Clock::time_point now = Clock::now();
        // Skips a call that comes within 100 ms of the last drawing, except when a known total is
        // reached, so that the bar is drawn full at the end.
        if (now - last < std::chrono::milliseconds(100) && (total == 0 || done < total)) {
            return;
        }
        last = now;
        const double seconds = std::chrono::duration<double>(now - start).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        constexpr int kWidth = 24;
        std::string line = "\r" + name + " [";
        // Whole cells, rounded down: 5 MB of 20 MB gives 5000000 * 24 / 20000000 = 6 of 24. With
        // the total unknown the bar stays empty, and the byte count and rate show the progress.
        const int filled = total > 0 ? static_cast<int>(done * kWidth / total) : 0;
        line.append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kWidth - filled), '.');
        line += "] " + megabytes(done);
        if (total > 0) {
            line += " of " + megabytes(total);
        }
        // The final escape erases to the end of the line, so a shorter text leaves no tail of a
        // longer one. The result of the write does not reach the transfer, which goes on without
        // its bar.
        line += ", " + megabytes(static_cast<std::uint64_t>(rate)) + "/s\x1b[K";
        swallow(::write(STDERR_FILENO, line.data(), line.size()) >= 0 ? Status()
                                                                      : Status::error(""));
    };
}

// Goes back to the first column and erases the bar, so that the next log line starts on an empty
// one. The four bytes are the carriage return and the three of the escape.
void endProgressLine() {
    swallow(::write(STDERR_FILENO, "\r\x1b[K", 4) >= 0 ? Status() : Status::error(""));
}

// What became of one file.
struct FileResult {
    std::string name;
    // Set when the bytes differ from those in use or there were none in use; check() passes over
    // the others.
    bool changed = false;
    std::string path;                   // in the staged set
    std::optional<std::string> before;  // in the set in use
};

// The state of a single update, which run() fills as it goes, so an object serves for one run. The
// options and the log are held by reference and must outlive it.
class Run {
  public:
    Run(const UpdateOptions& options, const Log& log) : m_options(options), m_log(log) {}

    UpdateOutcome run();

  private:
    bool fetchAll(const std::string& staged, const std::optional<std::string>& current);
    bool fetchOne(const std::string& staged, const std::optional<std::string>& current,
                  std::string_view name, const std::map<std::string, Fetched>& known);
    bool check(std::vector<BlockChange>& blocks);
    Status writeChangesFile(const std::vector<BlockChange>& blocks) const;
    UpdateOutcome fail(const std::string& staged) const;

    const UpdateOptions& m_options;
    const Log& m_log;
    std::vector<FileResult> m_files;
    // The rows for the new set's own file, changed or not, since the next run reads them from
    // there.
    std::map<std::string, Fetched> m_fetched;
    // Parses under way by file name: m_after has each changed file, m_before only those that also
    // stood in the set in use.
    std::map<std::string, std::future<Loaded>> m_before;
    std::map<std::string, std::future<Loaded>> m_after;
    Transfers m_transfers;
};

// An empty path means that no stage was made, so there is none to remove. Callers log the reason
// first; this adds what it means for the set.
UpdateOutcome Run::fail(const std::string& staged) const {
    if (!staged.empty()) {
        removeFolder(staged);
    }
    m_log.say(m_options.dir + ": not updated; the set in use is as it was");
    return UpdateOutcome::Failed;
}

// Leaves the named file in the stage, either fetched or carried over, and records its row and its
// result. False means that the reason has been logged and the run must end.
bool Run::fetchOne(const std::string& staged, const std::optional<std::string>& current,
                   std::string_view name, const std::map<std::string, Fetched>& known) {
    FileResult file{std::string(name), true, staged + "/" + std::string(name), std::nullopt};
    std::string url = m_options.from;
    // With or without a final slash, the base gives the same address, so the comparison with the
    // recorded one below holds for both spellings.
    if (!url.ends_with('/')) {
        url.push_back('/');
    }
    url += name;
    Validators validators;
    // Validators go out only when the old file is still there and came from this very address. A
    // 304 brings no body, so there must be a file to carry over in its place.
    if (current) {
        const std::string before = *current + "/" + std::string(name);
        struct stat info {};
        if (::stat(before.c_str(), &info) == 0) {
            file.before = before;
            const auto found = known.find(file.name);
            if (found != known.end() && found->second.url == url) {
                validators = found->second.validators;
            }
        }
    }
    // O_EXCL turns a name already present in the stage into an error instead of overwriting it.
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_log.say(file.path + ": " + std::strerror(errno));
        return false;
    }
    const Clock::time_point start = Clock::now();
    TransferRequest request{url,
                            validators,
                            m_options.caFile,
                            m_options.userAgent,
                            m_options.stall,
                            registry::kLargestFile,
                            fd,
                            m_options.terminal ? progressBar(name, start) : ProgressSink()};
    Result<Transferred> got = m_transfers.get(request);
    // Closed before the outcome is looked at, so that each path below has given the descriptor
    // back and sameBytes() reads a finished file.
    int closed = ::close(fd);
    if (m_options.terminal) {
        endProgressLine();
    }
    // Some file systems report a failed write only at the close, so that fails the fetch as well.
    // An error of the transfer itself is kept, being the first cause.
    if (got && closed != 0) {
        got = Status::error(std::string("writing: ") + std::strerror(errno));
    }
    if (!got) {
        m_log.say(file.name + ": " + got.status().message() + " (" + url + ")");
        return false;
    }
    // A server may send the whole file again with a 200, so equal bytes count as unchanged just
    // like a 304. The file in use then takes the place of the download and is not parsed again.
    if (!got->changed || (file.before && sameBytes(*file.before, file.path))) {
        ::unlink(file.path.c_str());
        if (Status carried = carryOver(*file.before, file.path); !carried) {
            m_log.say(file.name + ": " + carried.message());
            return false;
        }
        file.changed = false;
        m_log.note(file.name + ": not changed");
    } else {
        // Both versions are read while the next files come, for the check and the comparison.
        m_after.emplace(file.name, loadLater(file.path));
        if (file.before) {
            m_before.emplace(file.name, loadLater(*file.before));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        char line[160];
        std::snprintf(line, sizeof line, "%s: fetched %s in %.1f s", file.name.c_str(),
                      megabytes(got->bytes).c_str(), seconds);
        m_log.note(line);
    }
    // After a 304 the validators just sent stay valid for the next run. A 200 brings its own, even
    // when the bytes turned out the same.
    m_fetched[file.name] = {url, got->changed ? got->validators : validators};
    m_files.push_back(std::move(file));
    return true;
}

// Stops at the first file that fails, because a set is installed only when it is complete.
bool Run::fetchAll(const std::string& staged, const std::optional<std::string>& current) {
    const std::map<std::string, Fetched> known =
        current ? readFetched(*current) : std::map<std::string, Fetched>();
    for (const std::string_view name : registry::kSetFiles) {
        if (!fetchOne(staged, current, name, known)) {
            return false;
        }
    }
    return true;
}

// Waits for the parses of the changed files and appends their differences to `blocks`. A refused
// file does not end the loop, so one run names them all.
bool Run::check(std::vector<BlockChange>& blocks) {
    // Said in the regulator's order, whatever the order fetched.
    std::sort(m_files.begin(), m_files.end(),
              [](const FileResult& a, const FileResult& b) { return a.name < b.name; });
    bool good = true;
    for (const FileResult& file : m_files) {
        if (!file.changed) {
            continue;
        }
        // get() waits for the read to end and empties the future, so it may be called once for
        // each file.
        const Loaded fresh = m_after.at(file.name).get();
        if (fresh.report.outcome != registry::Outcome::Loaded) {
            m_log.say(file.name + ": refused, not a registry file: " + fresh.report.error);
            good = false;
            continue;
        }
        std::string summary = file.name + ": " + std::to_string(fresh.report.loaded) + " rows";
        if (!fresh.report.skipped.empty()) {
            summary += " (" + std::to_string(fresh.report.skipped.size()) + " skipped)";
        }
        const auto before = m_before.find(file.name);
        // A file that the set in use lacked has nothing to be compared with, so its rows do not
        // enter the list of changes.
        if (before == m_before.end()) {
            m_log.note(summary + ", new");
            continue;
        }
        const Loaded old = before->second.get();
        const std::size_t oldRows = old.registry.rows().size();
        // Doubling the new count avoids rounding: against 1001 old rows, 500 are refused (1000 <
        // 1001) and 501 are taken. An old file without rows refuses nothing.
        if (fresh.report.loaded * 2 < oldRows && !m_options.force) {
            m_log.say(file.name + ": refused: " + std::to_string(fresh.report.loaded) +
                      " rows where the set in use has " + std::to_string(oldRows) +
                      ", under half (--force takes it)");
            good = false;
            continue;
        }
        FileChanges changes = compare(old.registry.rows(), fresh.registry.rows());
        m_log.note(summary + ", before " + std::to_string(oldRows) + ": " +
                   std::to_string(changes.added) + " blocks added, " +
                   std::to_string(changes.removed) + " removed, " +
                   std::to_string(changes.changedOperator) + " changed operator");
        blocks.insert(blocks.end(), std::make_move_iterator(changes.blocks.begin()),
                      std::make_move_iterator(changes.blocks.end()));
    }
    return good;
}

// Does nothing without a path. A run that finds nothing new passes an empty list, which replaces
// the changes an earlier run wrote there.
Status Run::writeChangesFile(const std::vector<BlockChange>& blocks) const {
    if (m_options.changesFile.empty()) {
        return {};
    }
    std::ofstream out(m_options.changesFile, std::ios::binary | std::ios::trunc);
    writeChangesHeader(out);
    writeChanges(blocks, out);
    out.close();
    if (!out) {
        return Status::error(m_options.changesFile + ": " + std::strerror(errno));
    }
    return {};
}

UpdateOutcome Run::run() {
    Result<SetFolder> folder = SetFolder::lock(m_options.dir);
    if (!folder) {
        m_log.say(folder.status().message());
        return fail("");
    }
    swallow(folder->clean());
    const std::optional<std::string> current = folder->current();
    Result<std::string> staged = folder->stage();
    if (!staged) {
        m_log.say(staged.status().message());
        return fail("");
    }
    const bool fetched = fetchAll(*staged, current);
    // The loads of the set in use must end before their futures go, whatever happened.
    std::vector<BlockChange> blocks;
    if (!fetched || !check(blocks)) {
        return fail(*staged);
    }
    const bool anyChanged =
        std::any_of(m_files.begin(), m_files.end(), [](const FileResult& f) { return f.changed; });
    // With each file carried over, the stage would only repeat the set in use, so it is dropped
    // and nothing is installed.
    if (!anyChanged) {
        removeFolder(*staged);
        if (Status written = writeChangesFile(blocks); !written) {
            m_log.say(written.message());
            return UpdateOutcome::Failed;
        }
        m_log.say(m_options.dir + ": nothing new");
        return UpdateOutcome::NothingNew;
    }
    // This and the changes file are written before the install. Once the new set is in use, fail()
    // could no longer say that the old one is as it was.
    if (Status written = writeFetched(*staged, m_fetched); !written) {
        m_log.say(written.message());
        return fail(*staged);
    }
    if (Status written = writeChangesFile(blocks); !written) {
        m_log.say(written.message());
        return fail(*staged);
    }
    Result<std::string> installed = folder->install(*staged);
    if (!installed) {
        m_log.say(installed.status().message());
        return fail(*staged);
    }
    swallow(folder->clean());
    m_log.say(m_options.dir + ": " + *installed + " in use" +
              (current ? ", the set before it kept as previous" : ""));
    return UpdateOutcome::Updated;
}

}  // namespace

UpdateOutcome runUpdate(const UpdateOptions& options, const Log& log) {
    // The initialiser of a static runs once, even when threads call together, so libcurl starts
    // once for the process and before a Run makes its Transfers. A failure is remembered and
    // answers later calls too.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        log.say(std::string("cannot start libcurl: ") + curl_easy_strerror(initialised));
        return UpdateOutcome::Failed;
    }
    return Run(options, log).run();
}

}  // namespace update
