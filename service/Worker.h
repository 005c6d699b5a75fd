#pragma once

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <list>

#include "CurrentSource.h"
#include "Options.h"

namespace service {

class Connection;

// One thread's share of the server: its event loop, the connections it serves and its readers
// of the current source, which only this thread touches; and what every connection reads of
// the server as a whole.
struct Worker {
    Worker(const ServerOptions& options, const std::atomic<bool>& stopping,
           const CurrentSource& source)
        : options(options), stopping(stopping), readers(source) {}

    const ServerOptions& options;
    const std::atomic<bool>& stopping;
    boost::asio::io_context context{1};
    std::list<Connection*> connections;
    Readers readers;
    // What closing connections still receive goes here, unread: one for all of them, since
    // nothing is kept, rather than a buffer allocated for each close.
    std::array<char, 16 * 1024> discard;
};

}  // namespace service
