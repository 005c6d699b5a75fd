#pragma once

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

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
    void allow(Clock::duration time) {
        m_renewal = {};
        set(time);
    }
    // From now, `time` more, and as much again whenever a byte moves: a long transfer that
    // keeps moving never times out, a stalled one does.
    void allowBetweenBytes(Clock::duration time) {
        m_renewal = time;
        set(time);
    }
    void moved() {
        if (m_renewal != Clock::duration::zero()) {
            set(m_renewal);
        }
    }
    bool passed() const { return m_passed; }
    void stop() {
        m_timer.cancel();
        m_waiting = false;
    }

  private:
    void set(Clock::duration time);
    void wait();
    Clock::time_point nextWake() const;
    // True when the peer took some of what the socket still held since the last look.
    bool peerTook();

    boost::asio::ip::tcp::socket& m_socket;
    boost::asio::steady_timer m_timer;
    std::weak_ptr<const void> m_owner;
    Clock::time_point m_deadline = Clock::now();
    Clock::duration m_renewal{};
    // The bytes the socket had still to send at the last look.
    int m_unsent = 0;
    bool m_waiting = false;
    bool m_passed = false;
};

// The socket as the connection's reads and writes use it: each transfer tells the deadline
// that bytes moved, and none begins once the deadline has passed. Cancelling what is pending
// is not enough by itself: a read or write of several steps may be between two of them when
// the deadline passes, and its next step would then wait without a limit.
class TimedSocket {
  public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    TimedSocket(boost::asio::ip::tcp::socket& socket, Deadline& deadline)
        : m_socket(socket), m_deadline(deadline) {}

    executor_type get_executor() { return m_socket.get_executor(); }

    template <typename Buffers, typename Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (m_deadline.passed()) {
            refuse(std::forward<Handler>(handler));
        } else {
            m_socket.async_read_some(
                buffers, Moved<std::decay_t<Handler>>{m_deadline, std::forward<Handler>(handler)});
        }
    }

    template <typename Buffers, typename Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        if (m_deadline.passed()) {
            refuse(std::forward<Handler>(handler));
        } else {
            m_socket.async_write_some(
                buffers, Moved<std::decay_t<Handler>>{m_deadline, std::forward<Handler>(handler)});
        }
    }

  private:
    template <typename Handler>
    struct Moved {
        Deadline& deadline;
        Handler handler;
        void operator()(const boost::system::error_code& ec, std::size_t bytes) {
            if (bytes > 0) {
                deadline.moved();
            }
            handler(ec, bytes);
        }
    };

    template <typename Handler>
    void refuse(Handler&& handler) {
        boost::asio::post(m_socket.get_executor(),
                          [h = std::decay_t<Handler>(std::forward<Handler>(handler))]() mutable {
                              h(boost::asio::error::operation_aborted, std::size_t{0});
                          });
    }

    boost::asio::ip::tcp::socket& m_socket;
    Deadline& m_deadline;
};

}  // namespace service
