#include "Deadline.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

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

}  // namespace

Deadline::Deadline(boost::asio::ip::tcp::socket& socket)
    : m_socket(socket), m_timer(socket.get_executor()) {}

void Deadline::set(Clock::duration time) {
    m_deadline = Clock::now() + time;
    if (m_renewal != Clock::duration::zero()) {
        m_unsent = unsentBytes(m_socket);
    }
    m_passed = false;
    // A later deadline waits for the wait under way to come back; an earlier one replaces it.
    if (!m_waiting || m_deadline < m_timer.expiry()) {
        wait();
    }
}

void Deadline::wait() {
    m_waiting = true;
    // Replaces a wait still pending, whose handler then does nothing.
    m_timer.expires_at(m_deadline);
    m_timer.async_wait([this, owner = m_owner.lock()](const boost::system::error_code& ec) {
        if (ec == boost::asio::error::operation_aborted) {
            return;
        }
        if (ec || !m_socket.is_open()) {
            m_waiting = false;
            return;
        }
        if (Clock::now() < m_deadline) {
            wait();
            return;
        }
        // A write waits until the socket's buffer has room for a good part of it again, which
        // for a slow reader may take longer than the timeout while its bytes still move.
        if (m_renewal != Clock::duration::zero() && unsentBytes(m_socket) < m_unsent) {
            m_waiting = false;
            set(m_renewal);
            return;
        }
        m_waiting = false;
        m_passed = true;
        boost::system::error_code ignored;
        m_socket.cancel(ignored);
    });
}

}  // namespace service
