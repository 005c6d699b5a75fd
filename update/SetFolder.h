#pragma once

#include <optional>
#include <string>

#include "Status.h"

namespace update {

// The folder an update keeps its sets in. Each set is a folder of its own, never changed once
// in use; `current` and `previous` are symbolic links to two of them, each replaced by one
// rename, so a reader that resolves `current` sees a whole set. What a killed update left (a
// folder being filled, a set never put in use, a link not yet renamed) is removed by the next
// update, under the lock that keeps two from running at once.
class SetFolder {
  public:
    // Takes the folder's lock, making the folder if need be; fails when another update holds
    // it.
    static Result<SetFolder> lock(const std::string& dir);

    SetFolder(SetFolder&& other) noexcept;
    SetFolder& operator=(SetFolder&&) = delete;
    ~SetFolder();

    const std::string& dir() const { return m_dir; }
    // The set in use, as an absolute path, if any.
    std::optional<std::string> current() const;
    // Removes every entry an update left that no link names.
    Status clean() const;
    // A fresh folder to fill, beside the sets.
    Result<std::string> stage() const;
    // Makes `staged` the set in use, with the set that was in use as `previous`: the files and
    // the folder are flushed first, so a crash after the swap cannot leave an empty set.
    // Answers the set's name.
    Result<std::string> install(const std::string& staged) const;

  private:
    SetFolder(std::string dir, int lock) : m_dir(std::move(dir)), m_lock(lock) {}

    std::string m_dir;
    int m_lock = -1;
};

// Removes a folder and what is in it (no deeper folders are made here).
void removeFolder(const std::string& path);

}  // namespace update
