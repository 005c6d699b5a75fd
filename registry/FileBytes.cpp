#include "FileBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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

namespace {

// The line ends among the first `size` bytes of the file, read again for a message.
std::size_t linesIn(int fd, std::size_t size) {
    std::size_t ends = 0;
    std::string block(kBlock, '\0');
    for (std::size_t at = 0; at < size;) {
        const ssize_t n =
            ::pread(fd, block.data(), std::min(kBlock, size - at), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        ends += static_cast<std::size_t>(
            std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), '\n'));
        at += static_cast<std::size_t>(n);
    }
    return ends;
}

// How reading a file block by block ended.
struct BlockReading {
    Outcome outcome = Outcome::Loaded;
    std::string error;
    std::size_t lines = 1;
    // The bytes held are the whole file: no piece was given, or the pieces were taken back.
    bool whole = true;
};

// Reads the file block by block into `bytes`, under the bounds FileBytes names. With a piece
// size and a regular file, whenever the whole lines held reach that size they go to onPiece and
// are dropped, and at the end so does the rest; should onPiece turn one down, the file is read
// again from its start, whole, in the same opening.
BlockReading readBlocks(const std::string& path, Streams streams, text::ByteBuffer& bytes,
                        std::size_t pieceSize, const OnPiece& onPiece) {
    BlockReading reading;
    const auto refuse = [&](Outcome outcome, std::string error) {
        reading.outcome = outcome;
        reading.error = std::move(error);
        bytes.clear();
        return std::move(reading);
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
    bool inPieces = regular && pieceSize > 0;
    const auto placeWhole = [&] {
        // A block more than the file, for the read that finds its end: so the bytes are never
        // moved.
        bytes.reserve(static_cast<std::size_t>(before.st_size) + kBlock);
    };
    if (inPieces) {
        bytes.reserve(pieceSize + kBlock);
    } else if (regular) {
        placeWhole();
    }
    bytes.resize(0);
    // Bytes read from the file, and how many of them went in pieces and are no longer held.
    std::size_t read = 0;
    std::size_t given = 0;
    std::size_t lineStart = 0;
    std::size_t& lines = reading.lines;
    while (true) {
        if (read >= kLargestFile) {
            return refuse(Outcome::NotText, "larger than " + text::sizeInWords(kLargestFile) +
                                                ": not a registry file");
        }
        const std::size_t at = bytes.size();
        const std::size_t block = inPieces ? std::min(kBlock, pieceSize) : kBlock;
        bytes.resize(at + std::min(block, kLargestFile - read));
        const ssize_t n = ::read(fd.get(), bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            return refuse(Outcome::CannotOpen, std::strerror(errno));
        }
        bytes.resize(at + static_cast<std::size_t>(n));
        read += static_cast<std::size_t>(n);
        if (n == 0) {
            break;
        }
        const std::string_view fresh = bytes.view().substr(at);
        if (fresh.find('\0') != std::string_view::npos) {
            return refuse(Outcome::NotText, "not a text file");
        }
        if (inPieces) {
            // Only where the last line starts matters until a line proves too long.
            if (const void* nl = ::memrchr(fresh.data(), '\n', fresh.size())) {
                lineStart =
                    at + static_cast<std::size_t>(static_cast<const char*>(nl) - fresh.data()) + 1;
            }
        } else {
            for (std::size_t nl = fresh.find('\n'); nl != std::string_view::npos;
                 nl = fresh.find('\n', nl + 1)) {
                lineStart = at + nl + 1;
                ++lines;
            }
        }
        if (bytes.size() - lineStart > kLongestLine) {
            if (inPieces) {
                const std::string_view held = bytes.view().substr(0, lineStart);
                lines = 1 + linesIn(fd.get(), given) +
                        static_cast<std::size_t>(std::count(held.begin(), held.end(), '\n'));
            }
            return refuse(Outcome::NotText, "line " + std::to_string(lines) + " is longer than " +
                                                text::sizeInWords(kLongestLine) +
                                                ": not a registry file");
        }
        if (inPieces && lineStart >= pieceSize) {
            if (onPiece(bytes.view().substr(0, lineStart), false)) {
                const std::size_t rest = bytes.size() - lineStart;
                std::memmove(bytes.data(), bytes.data() + lineStart, rest);
                bytes.resize(rest);
                given += lineStart;
                lineStart = 0;
                reading.whole = false;
            } else {
                // Turned down: the file again from its start, kept whole this time.
                if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
                    return refuse(Outcome::CannotOpen, std::strerror(errno));
                }
                inPieces = false;
                reading.whole = true;
                read = given = lineStart = 0;
                lines = 1;
                bytes.clear();
                placeWhole();
            }
        } else if (regular && !inPieces && at == 0) {
            // Text so far: the rest of the buffer will be filled, so it is placed at once.
            text::placePagesNow(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
        }
    }
    if (regular) {
        struct stat after {};
        if (::fstat(fd.get(), &after) != 0 || !sameFile(before, after) ||
            read != static_cast<std::size_t>(before.st_size)) {
            return refuse(Outcome::Changed, "the file changed while it was read");
        }
    }
    if (inPieces) {
        lines = 0;  // not counted: whoever reads the bytes whole counts them
    }
    // A file that fits one piece is left whole, as a small file is read.
    if (inPieces && !reading.whole) {
        if (!onPiece(bytes.view(), true)) {
            // Turned down at the very end: the rest of the file is read whole as well.
            return readBlocks(path, streams, bytes, 0, onPiece);
        }
        bytes.clear();
    }
    return reading;
}

}  // namespace

FileBytes readFilePieces(const std::string& path, Streams streams, std::size_t pieceSize,
                         const OnPiece& onPiece) {
    FileBytes file;
    BlockReading reading = readBlocks(path, streams, file.bytes, pieceSize, onPiece);
    file.outcome = reading.outcome;
    file.error = std::move(reading.error);
    file.lines = reading.lines;
    file.inPieces = !reading.whole;
    return file;
}

FileBytes readFileBytes(const std::string& path, Streams streams) {
    return readFilePieces(path, streams, 0, {});
}

}  // namespace registry
