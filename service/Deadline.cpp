#include "Deadline.h"

namespace service {

Deadline::Deadline(boost::asio::ip::tcp::socket& socket)
    : m_socket(socket), m_timer(socket.get_executor()) {}

void Deadline::allow(Clock::duration time) {
    m_deadline = Clock::now() + time;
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
        m_waiting = false;
        m_passed = true;
        boost::system::error_code ignored;
        m_socket.cancel(ignored);
    });
}

}  // namespace service
