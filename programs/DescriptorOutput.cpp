/*
 * Gathers bytes in a 64 KiB buffer and hands them to the descriptor when it fills, when a piece
 * exceeds the room left, or on flush or destruction. After a failed write the error stays set and
 * later output is dropped.
 */
#include "DescriptorOutput.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kBuffer = std::size_t{64} << 10;

}  // namespace

DescriptorOutput::DescriptorOutput(int fd) : m_fd(fd), m_buffer(kBuffer, '\0') {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

// An error met here is lost with the object, so flush before reading error().
DescriptorOutput::~DescriptorOutput() {
    drain();
}

bool DescriptorOutput::writeAll(const char* data, std::size_t size) {
    while (size > 0 && m_error == 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 sets no errno and would keep the loop turning, so it counts as EIO.
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return m_error == 0;
}

bool DescriptorOutput::drain() {
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied after a failure too: unwritten bytes are not retried.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // When c is eof, not_eof turns it into another value, so success does not read as failure.
    return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size) {
    const auto n = static_cast<std::size_t>(size);
    if (n <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), data, n);
        // At most 65536, so the int holds it.
        pbump(static_cast<int>(n));
        return size;
    }
    // Larger than the room left: what waits goes first, then this as it is.
    if (!drain() || !writeAll(data, n)) {
        return 0;
    }
    return size;
}

int DescriptorOutput::sync() {
    return drain() ? 0 : -1;
}
