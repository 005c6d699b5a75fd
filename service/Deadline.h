#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>

namespace service {

// The one timer of a connection. It waits for a single deadline, which each step of the
// connection moves by setting it anew rather than by starting another wait; once it has
// passed, whatever the socket has pending is cancelled, and the handler that then runs asks
// passed() to tell a timeout from the peer's doing.
class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(boost::asio::ip::tcp::socket& socket);

    // The connection the pending wait keeps alive, once it is shared.
    void keep(std::weak_ptr<const void> owner) { m_owner = std::move(owner); }
    // From now, `time` more.
    void allow(Clock::duration time);
    bool passed() const { return m_passed; }
    void stop() {
        m_timer.cancel();
        m_waiting = false;
    }

  private:
    void wait();

    boost::asio::ip::tcp::socket& m_socket;
    boost::asio::steady_timer m_timer;
    std::weak_ptr<const void> m_owner;
    Clock::time_point m_deadline = Clock::now();
    bool m_waiting = false;
    bool m_passed = false;
};

}  // namespace service
