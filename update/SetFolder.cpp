/*
 * Keeps dated folders side by side in one directory and switches between them through symbolic
 * links while an exclusive file lock is held. An update takes the lock, asks for a staging folder,
 * fills it and hands its path to the install step, which flushes it, renames it into place and
 * moves the links. The object holds just the path and the lock's descriptor; which set is in use
 * is recorded on disk, in the links. Cleaning removes staging folders, the caller's own included,
 * so it must not run between staging and installing.
 */
#include "SetFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "RegistryDir.h"

namespace update {

namespace {

constexpr std::string_view kLockName = ".lock";
// clean() sorts entries by these marks. A staging folder starts with ".new-" while a half-made
// link ends in ".new", so neither test catches the other's names.
constexpr std::string_view kStagingPrefix = ".new-";
constexpr std::string_view kSetPrefix = "set-";
constexpr std::string_view kLinkSuffix = ".new";

// Reads errno, so call it straight after the failing call, or put errno back first.
Status failed(const std::string& what) {
    return Status::error(what + ": " + std::strerror(errno));
}

// Names are gathered before anyone acts on them, so callers may delete while looping. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        closedir(d);
    }
    return names;
}

// The name a link points to, relative to the folder; empty when there is no such link.
std::string linkTarget(const std::string& link) {
    std::vector<char> buffer(4096);
    // readlink adds no terminating null, so the length comes from its result; a missing link gives
    // -1 and thus an empty string.
    const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

Status syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return failed(path);
    }
    const int synced = ::fsync(fd);
    // close may overwrite errno, and failed() must report what fsync said.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced == 0 ? Status() : failed(path);
}

// Points `name` at `target` by one rename of a fresh link over it.
Status relink(const std::string& dir, std::string_view name, const std::string& target) {
    const std::string link = dir + "/" + std::string(name);
    // symlink refuses an existing name, so a leftover fresh link goes first. The rename then
    // replaces the old link in one step, and readers find either the old target or the new one.
    const std::string fresh = link + std::string(kLinkSuffix);
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0) {
        return failed(fresh);
    }
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        return failed(link);
    }
    return {};
}

std::string setName() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(kSetPrefix) + stamp + "-" + std::to_string(::getpid());
}

}  // namespace

Result<SetFolder> SetFolder::lock(const std::string& dir) {
    // An existing folder is fine: only the first update has to make it.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        return failed(dir);
    }
    const std::string path = dir + "/" + std::string(kLockName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return failed(path);
    }
    // Fails at once instead of waiting. The lock lasts while the descriptor is open, so a killed
    // process gives it up too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Status::error(dir + ": another update is running");
        }
        errno = error;
        return failed(path);
    }
    return SetFolder(dir, fd);
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
SetFolder::SetFolder(SetFolder&& other) noexcept
    : m_dir(std::move(other.m_dir)), m_lock(std::exchange(other.m_lock, -1)) {}

SetFolder::~SetFolder() {
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

// Whatever the reason currentSet fails, the answer is simply no set.
std::optional<std::string> SetFolder::current() const {
    Result<std::string> set = registry::currentSet(m_dir);
    return set ? std::optional<std::string>(*set) : std::nullopt;
}

Status SetFolder::clean() const {
    const std::string current = linkTarget(m_dir + "/" + std::string(registry::kCurrentLink));
    const std::string previous = linkTarget(m_dir + "/" + std::string(registry::kPreviousLink));
    for (const std::string& name : entries(m_dir)) {
        const std::string path = m_dir + "/" + name;
        // Link targets compare directly with entry names because install() links to bare names. A
        // missing link reads as empty, which equals no entry.
        if (name.starts_with(kStagingPrefix) ||
            (name.starts_with(kSetPrefix) && name != current && name != previous)) {
            removeFolder(path);
        } else if (name.ends_with(kLinkSuffix)) {
            ::unlink(path.c_str());
        }
    }
    return {};
}

Result<std::string> SetFolder::stage() const {
    const std::string path = m_dir + "/" + std::string(kStagingPrefix) + std::to_string(::getpid());
    // A killed process with the same id may have left this folder, and mkdir would fail on it.
    removeFolder(path);
    if (::mkdir(path.c_str(), 0755) != 0) {
        return failed(path);
    }
    return path;
}

Result<std::string> SetFolder::install(const std::string& staged) const {
    for (const std::string& name : entries(staged)) {
        if (Status synced = syncPath(staged + "/" + name, O_RDONLY); !synced) {
            return synced;
        }
    }
    // The files' contents were flushed above; this flushes the folder's list of names.
    if (Status synced = syncPath(staged, O_RDONLY | O_DIRECTORY); !synced) {
        return synced;
    }
    const std::string name = setName();
    if (::rename(staged.c_str(), (m_dir + "/" + name).c_str()) != 0) {
        return failed(m_dir + "/" + name);
    }
    const std::string old = linkTarget(m_dir + "/" + std::string(registry::kCurrentLink));
    if (!old.empty()) {
        // The previous link moves first: if the process stops between the two, both name the old
        // set and readers still find it.
        if (Status linked = relink(m_dir, registry::kPreviousLink, old); !linked) {
            return linked;
        }
    }
    if (Status linked = relink(m_dir, registry::kCurrentLink, name); !linked) {
        return linked;
    }
    // Makes the renames themselves lasting. An error here comes after the swap, with the new set
    // already in use.
    if (Status synced = syncPath(m_dir, O_RDONLY | O_DIRECTORY); !synced) {
        return synced;
    }
    return name;
}

// Works on flat folders: unlink does not remove a subfolder, and rmdir then fails. Errors are not
// reported, and a missing path is simply passed over.
void removeFolder(const std::string& path) {
    for (const std::string& name : entries(path)) {
        ::unlink((path + "/" + name).c_str());
    }
    ::rmdir(path.c_str());
}

}  // namespace update
