#include "Deadline.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace service {

namespace {

// What the socket has taken from us and the peer has not yet acknowledged.
int unsentBytes(boost::asio::ip::tcp::socket& socket) {
    int bytes = 0;
    if (::ioctl(socket.native_handle(), SIOCOUTQ, &bytes) != 0) {
        return 0;
    }
    return bytes;
}

// How often a wait between bytes looks at the socket's queue: the peer's taking bytes is seen
// only by looking, and the timeout is counted from the last look that saw it.
Deadline::Clock::duration lookEvery(Deadline::Clock::duration renewal) {
    return std::clamp<Deadline::Clock::duration>(renewal / 10, std::chrono::milliseconds(10),
                                                 std::chrono::seconds(1));
}

}  // namespace

Deadline::Deadline(boost::asio::ip::tcp::socket& socket)
    : m_socket(socket), m_timer(socket.get_executor()) {}

void Deadline::set(Clock::duration time) {
    m_deadline = Clock::now() + time;
    if (m_renewal != Clock::duration::zero()) {
        m_unsent = unsentBytes(m_socket);
    }
    m_passed = false;
    // A later wake waits for the wait under way to come back; an earlier one replaces it.
    if (!m_waiting || nextWake() < m_timer.expiry()) {
        wait();
    }
}

Deadline::Clock::time_point Deadline::nextWake() const {
    if (m_renewal == Clock::duration::zero()) {
        return m_deadline;
    }
    return std::min(m_deadline, Clock::now() + lookEvery(m_renewal));
}

bool Deadline::peerTook() {
    const int unsent = unsentBytes(m_socket);
    const bool took = unsent < m_unsent;
    m_unsent = unsent;
    return took;
}

void Deadline::wait() {
    m_waiting = true;
    // Replaces a wait still pending, whose handler then does nothing.
    m_timer.expires_at(nextWake());
    m_timer.async_wait([this, owner = m_owner.lock()](const boost::system::error_code& ec) {
        if (ec == boost::asio::error::operation_aborted) {
            return;
        }
        if (ec || !m_socket.is_open()) {
            m_waiting = false;
            return;
        }
        // A write waits until the socket's buffer has room for a good part of it again, which
        // for a slow reader may take longer than the timeout while its bytes still move.
        if (m_renewal != Clock::duration::zero() && peerTook()) {
            m_deadline = Clock::now() + m_renewal;
        }
        if (Clock::now() < m_deadline) {
            wait();
            return;
        }
        m_waiting = false;
        m_passed = true;
        boost::system::error_code ignored;
        m_socket.cancel(ignored);
    });
}

}  // namespace service
