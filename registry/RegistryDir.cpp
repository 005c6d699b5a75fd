/*
 * Turns a registry folder into paths to open: currentSet follows the link on disk, and
 * currentSetFiles looks under the resulting folder for the known names, passing a failed lookup on
 * unchanged.
 */
#include "RegistryDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace registry {

Result<std::string> currentSet(const std::string& dir) {
    const std::string link = dir + "/" + std::string(kCurrentLink);
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(link.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        // A link whose target is gone also ends here.
        if (errno == ENOENT) {
            return Status::error(dir + ": no set of registry files yet (sotoskop-lookup --update " +
                                 dir + " fetches one)");
        }
        return Status::error(link + ": " + std::strerror(errno));
    }
    return std::string(resolved.get());
}

Result<std::vector<std::string>> currentSetFiles(const std::string& dir) {
    Result<std::string> set = currentSet(dir);
    if (!set) {
        return set.status();
    }
    std::vector<std::string> files;
    for (const std::string_view name : kSetFiles) {
        std::string path = *set + "/" + std::string(name);
        struct stat info {};
        // A name that stat cannot reach is left out silently: with two of four present, two paths
        // return.
        if (stat(path.c_str(), &info) == 0) {
            files.push_back(std::move(path));
        }
    }
    if (files.empty()) {
        return Status::error(*set + ": no registry file in the set");
    }
    return files;
}

}  // namespace registry
