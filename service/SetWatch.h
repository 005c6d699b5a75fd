#pragma once

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <functional>
#include <string>

#include "Status.h"

namespace service {

// Watches a folder of registry sets for a new `current` link, put there by one rename when an
// update puts a set in use, and calls back each time, on the event loop it was given.
class SetWatch {
  public:
    SetWatch(boost::asio::io_context& context, std::string dir, std::function<void()> changed);

    Status start();
    // Ends the wait, so the event loop can run out of work.
    void stop();

  private:
    void wait();

    std::string m_dir;
    std::function<void()> m_changed;
    boost::asio::posix::stream_descriptor m_events;
    alignas(8) std::array<char, 4096> m_buffer;
};

}  // namespace service
