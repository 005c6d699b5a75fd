#include "LineReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "FileBytes.h"
#include "Sizes.h"

namespace registry {
namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

std::string tooLarge() {
    return "larger than " + text::sizeInWords(kLargestFile) + ": not a registry file";
}

}  // namespace

LineReader::LineReader(const std::string& path, Streams streams, std::size_t pieceSize)
    : m_pieceSize(std::max<std::size_t>(pieceSize, 1)) {
    // Without waiting: a pipe with no writer yet would otherwise hold the open for ever.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0 || ::fstat(m_fd, &m_opened) != 0) {
        fail(Outcome::CannotOpen, std::strerror(errno));
        return;
    }
    if (S_ISDIR(m_opened.st_mode)) {
        fail(Outcome::CannotOpen, std::strerror(EISDIR));
        return;
    }
    m_regular = S_ISREG(m_opened.st_mode);
    if (m_regular && static_cast<std::uintmax_t>(m_opened.st_size) > kLargestFile) {
        fail(Outcome::NotText, tooLarge());
        return;
    }
    if (!m_regular && streams == Streams::Refuse) {
        fail(Outcome::CannotOpen, "not a regular file");
        return;
    }
    if (S_ISFIFO(m_opened.st_mode)) {
        // Until a writer has come, a pipe reads as ended: wait for one, or for its data.
        pollfd ready{m_fd, POLLIN, 0};
        while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
    }
    if (!m_regular) {
        // Then its reads wait for the writer, as reading a stream should.
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_pieceSize = std::numeric_limits<std::size_t>::max();
    }
    // A stream's one piece grows as it comes.
    m_buffer.resize(std::min(m_pieceSize, kPieceSize) + kBlock);
}

LineReader::~LineReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::size_t LineReader::size() const {
    return m_regular ? static_cast<std::size_t>(m_opened.st_size) : 0;
}

bool LineReader::next(std::string_view& piece) {
    if (m_outcome != Outcome::Loaded || m_done) {
        return false;
    }
    // The piece given last is done with; what follows it moves to the front.
    std::memmove(m_buffer.data(), m_buffer.data() + m_given, m_held - m_given);
    m_held -= m_given;
    m_lineEnd -= m_given;
    // Every line end read so far lay in the pieces given.
    m_line = 1 + m_lineEnds;
    while (!m_ended && m_lineEnd < m_pieceSize) {
        if (!readBlock()) {
            return false;
        }
    }
    m_given = m_ended ? m_held : m_lineEnd;
    m_done = m_ended;
    piece = std::string_view(m_buffer.data(), m_given);
    return true;
}

bool LineReader::readBlock() {
    if (m_held == m_buffer.size()) {
        m_buffer.resize(2 * m_buffer.size());  // a line longer than the buffer, or a stream
    }
    // No more than a piece at a time, so that pieces are as small as asked.
    const std::size_t want =
        std::min({kBlock, m_pieceSize, kLargestFile + 1 - m_read, m_buffer.size() - m_held});
    ssize_t n = 0;
    do {
        n = ::read(m_fd, m_buffer.data() + m_held, want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return fail(Outcome::CannotOpen, std::strerror(errno));
    }
    if (n == 0) {
        m_ended = true;
        if (crOnly()) {
            return fail(Outcome::NotText, kCrOnly);
        }
        struct stat now {};
        if (m_regular && (::fstat(m_fd, &now) != 0 || !sameFile(m_opened, now) ||
                          m_read != static_cast<std::size_t>(m_opened.st_size))) {
            return fail(Outcome::Changed, "the file changed while it was read");
        }
        return true;
    }
    const std::string_view fresh(m_buffer.data() + m_held, static_cast<std::size_t>(n));
    m_read += fresh.size();
    m_held += fresh.size();
    if (m_read > kLargestFile) {
        return fail(Outcome::NotText, tooLarge());
    }
    if (fresh.find('\0') != std::string_view::npos) {
        return fail(Outcome::NotText, "not a text file");
    }
    // Lines are long beside a search's start: a search per line beats a test per byte.
    for (const char *at = fresh.data(), *end = at + fresh.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))));
         ++at) {
        ++m_lineEnds;
    }
    if (const void* nl = ::memrchr(fresh.data(), '\n', fresh.size())) {
        m_lineEnd = static_cast<std::size_t>(static_cast<const char*>(nl) - m_buffer.data()) + 1;
    }
    if (m_held - m_lineEnd > kLongestLine) {
        if (crOnly()) {
            return fail(Outcome::NotText, kCrOnly);
        }
        // The line ends counted all lie before this line.
        return fail(Outcome::NotText, "line " + std::to_string(1 + m_lineEnds) +
                                          " is longer than " + text::sizeInWords(kLongestLine) +
                                          ": not a registry file");
    }
    return true;
}

bool LineReader::crOnly() const {
    return m_lineEnds == 0 && linesEndInCrAlone(std::string_view(m_buffer.data(), m_held));
}

bool linesEndInCrAlone(std::string_view bytes) {
    // A CR that ends the last line alone is a CR LF file cut short, not a Macintosh one.
    return bytes.find('\n') == std::string_view::npos &&
           bytes.find('\r') < (bytes.empty() ? 0 : bytes.size() - 1);
}

bool LineReader::rest(std::string& bytes) {
    for (std::string_view piece; next(piece);) {
        bytes.append(piece);
    }
    return m_outcome == Outcome::Loaded;
}

bool LineReader::rewind() {
    if (!m_regular || m_outcome != Outcome::Loaded) {
        return false;
    }
    if (::lseek(m_fd, 0, SEEK_SET) != 0) {
        return fail(Outcome::CannotOpen, std::strerror(errno));
    }
    m_held = m_given = m_lineEnd = m_read = m_lineEnds = 0;
    m_line = 1;
    m_ended = m_done = false;
    return true;
}

bool LineReader::fail(Outcome outcome, std::string error) {
    m_outcome = outcome;
    m_error = std::move(error);
    m_buffer = {};
    m_held = m_given = m_lineEnd = 0;
    return false;
}

}  // namespace registry
