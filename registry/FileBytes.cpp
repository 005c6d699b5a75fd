#include "FileBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LargePages.h"
#include "Sizes.h"

namespace registry {
namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

}  // namespace

FileBytes readFileBytes(const std::string& path, Streams streams) {
    FileBytes file;
    const auto refuse = [&](Outcome outcome, std::string error) {
        file.outcome = outcome;
        file.error = std::move(error);
        file.bytes.clear();
        return std::move(file);
    };
    // Without waiting: a pipe with no writer yet would otherwise hold the open for ever.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return refuse(Outcome::CannotOpen, std::strerror(errno));
    }
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) {
        return refuse(Outcome::CannotOpen, std::strerror(errno));
    }
    if (S_ISDIR(before.st_mode)) {
        return refuse(Outcome::CannotOpen, std::strerror(EISDIR));
    }
    const bool regular = S_ISREG(before.st_mode);
    if (regular && static_cast<std::uintmax_t>(before.st_size) > kLargestFile) {
        return refuse(Outcome::NotText,
                      "larger than " + text::sizeInWords(kLargestFile) + ": not a registry file");
    }
    if (!regular && streams == Streams::Refuse) {
        return refuse(Outcome::CannotOpen, "not a regular file");
    }
    if (S_ISFIFO(before.st_mode)) {
        // Until a writer has come, a pipe reads as ended: wait for one, or for its data.
        pollfd ready{fd.get(), POLLIN, 0};
        while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
    }
    if (!regular) {
        // Then its reads wait for the writer, as reading a stream should.
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    }
    if (regular) {
        // A block more than the file, for the read that finds its end: so the bytes are never
        // moved.
        file.bytes.reserve(static_cast<std::size_t>(before.st_size) + kBlock);
    }
    std::size_t lineStart = 0;
    std::size_t lines = 1;
    while (true) {
        const std::size_t at = file.bytes.size();
        if (at >= kLargestFile) {
            return refuse(Outcome::NotText, "larger than " + text::sizeInWords(kLargestFile) +
                                                ": not a registry file");
        }
        file.bytes.resize(at + std::min(kBlock, kLargestFile - at));
        const ssize_t n = ::read(fd.get(), file.bytes.data() + at, file.bytes.size() - at);
        if (n < 0 && errno == EINTR) {
            file.bytes.resize(at);
            continue;
        }
        if (n < 0) {
            return refuse(Outcome::CannotOpen, std::strerror(errno));
        }
        file.bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0) {
            break;
        }
        const std::string_view block = file.bytes.view().substr(at);
        if (block.find('\0') != std::string_view::npos) {
            return refuse(Outcome::NotText, "not a text file");
        }
        for (std::size_t nl = block.find('\n'); nl != std::string_view::npos;
             nl = block.find('\n', nl + 1)) {
            lineStart = at + nl + 1;
            ++lines;
        }
        if (file.bytes.size() - lineStart > kLongestLine) {
            return refuse(Outcome::NotText, "line " + std::to_string(lines) + " is longer than " +
                                                text::sizeInWords(kLongestLine) +
                                                ": not a registry file");
        }
        if (regular && at == 0) {
            // Text so far: the rest of the buffer will be filled, so it is placed at once.
            text::placePagesNow(file.bytes.data() + file.bytes.size(),
                                file.bytes.capacity() - file.bytes.size());
        }
    }
    if (regular) {
        struct stat after {};
        if (::fstat(fd.get(), &after) != 0 || !sameFile(before, after) ||
            file.bytes.size() != static_cast<std::size_t>(before.st_size)) {
            return refuse(Outcome::Changed, "the file changed while it was read");
        }
    }
    file.lines = lines;
    return file;
}

}  // namespace registry
