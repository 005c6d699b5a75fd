/*
 * Turns inotify events on one folder into a callback when the current link appears there. The
 * first read is queued once the watch is in place, and each read that succeeds queues the next, so
 * the chain goes on until the descriptor is closed or a read fails.
 */
#include "SetWatch.h"

#include <sys/inotify.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "RegistryDir.h"

namespace service {

SetWatch::SetWatch(boost::asio::io_context& context, std::string dir, std::function<void()> changed)
    : m_dir(std::move(dir)), m_changed(std::move(changed)), m_events(context) {}

Status SetWatch::start() {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return Status::error(std::string("cannot watch ") + m_dir + ": " + std::strerror(errno));
    }
    // From here m_events owns the descriptor, so a failed watch below needs no close of its own.
    m_events.assign(fd);
    // A link renamed over `current` arrives as moved-to; one made where there was none, as a
    // creation.
    if (inotify_add_watch(fd, m_dir.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
        return Status::error("cannot watch " + m_dir + ": " + std::strerror(errno));
    }
    wait();
    return {};
}

void SetWatch::stop() {
    boost::system::error_code ignored;
    m_events.close(ignored);
}

void SetWatch::wait() {
    m_events.async_read_some(
        boost::asio::buffer(m_buffer), [this](boost::system::error_code ec, std::size_t size) {
            // Closing the descriptor ends the pending read with an error; with no new wait queued,
            // the loop has nothing left here.
            if (ec) {
                return;
            }
            bool current = false;
            for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
                inotify_event event;
                std::memcpy(&event, m_buffer.data() + at, sizeof event);
                const char* name = m_buffer.data() + at + sizeof event;
                // The kernel pads names with nulls, which event.len counts, so the name is taken
                // up to its first null.
                if (event.len > 0 && std::string_view(name) == registry::kCurrentLink) {
                    current = true;
                }
                at += sizeof event + event.len;
            }
            // Several matching events in one read cause one call.
            if (current) {
                m_changed();
            }
            wait();
        });
}

}  // namespace service
