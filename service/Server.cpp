#include "Server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <unistd.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "Connection.h"
#include "ConnectionPlaces.h"
#include "CurrentSource.h"
#include "Notify.h"
#include "RegistryDir.h"
#include "SetWatch.h"
#include "Worker.h"

namespace service {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// How long a stopped service waits for a reload under way before it ends without it.
constexpr std::chrono::seconds kReloadGrace{2};

// How often the memory of connections gone is looked at, and how many must have gone since the
// most that were open for it to be given back.
constexpr std::chrono::seconds kTrimEvery{2};
constexpr std::size_t kTrimAfter = 256;

// The files a reload reads: those named, or those of the folder's set in use now.
Result<std::vector<std::string>> filesToRead(const ServerOptions& options) {
    if (options.registryDir.empty()) {
        return options.registryFiles;
    }
    return registry::currentSetFiles(options.registryDir);
}

sigset_t stopAndReload() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

// The server as a whole: one event loop a thread, the connections dealt round-robin among them
// by the first thread, which also accepts and takes the signals; SIGHUP reloads the source on
// a thread of its own, so that the answers never wait for a reload.
class Server {
  public:
    Server(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log);

    Status listen();
    void run();

  private:
    using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

    void accept();
    void waitForSignals();
    void stop();
    // Closes every connection still open once the stop timeout has passed.
    void cutWhenDue();
    void reload();
    // After a flood, gives the memory its connections held back to the system: the allocator
    // keeps what is freed for reuse, which a flood that has passed never asks for again.
    void trimAfterFloods();

    const ServerOptions m_options;
    const Log m_log;
    CurrentSource m_source;
    std::atomic<bool> m_stopping{false};
    ConnectionPlaces m_places;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<WorkGuard> m_keepRunning;
    tcp::acceptor m_acceptor;
    asio::signal_set m_signals;
    asio::steady_timer m_acceptRetry;
    SetWatch m_setWatch;
    // Reloads run here, one after another, away from the threads that answer.
    asio::io_context m_loader{1};
    WorkGuard m_loaderRunning;
    std::atomic<bool> m_reloadQueued{false};
    asio::steady_timer m_trim{m_loader};
    std::size_t m_next = 0;
    // Waits out the stop timeout beside the loops, which it must not keep running.
    std::thread m_cutter;
    std::mutex m_endLock;
    std::condition_variable m_ended;
    bool m_loopsEnded = false;
};

// What a second SIGTERM or SIGINT writes before the process ends; made before it may come.
std::string g_atOnce;

extern "C" void stopAtOnce(int) {
    const ssize_t ignored = ::write(STDERR_FILENO, g_atOnce.data(), g_atOnce.size());
    static_cast<void>(ignored);
    std::_Exit(1);
}

Server::Server(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log)
    : m_options(options),
      m_log(log),
      m_source(std::move(source)),
      m_places(options.maxConnections),
      m_acceptor(m_workers.emplace_back(std::make_unique<Worker>(m_options, m_stopping, m_source))
                     ->context),
      m_signals(m_workers.front()->context, SIGINT, SIGTERM, SIGHUP),
      m_acceptRetry(m_workers.front()->context),
      m_setWatch(m_workers.front()->context, options.registryDir, [this] { reload(); }),
      m_loaderRunning(m_loader.get_executor()) {
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    while (m_workers.size() < threads) {
        m_workers.push_back(std::make_unique<Worker>(m_options, m_stopping, m_source));
    }
    for (const auto& worker : m_workers) {
        m_keepRunning.push_back(asio::make_work_guard(worker->context));
    }
    // The signal set takes them now, those that came while the source loaded too.
    const sigset_t held = stopAndReload();
    pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

Status Server::listen() {
    error_code ec;
    const asio::ip::address address = asio::ip::make_address(m_options.listen.address, ec);
    if (ec) {
        return Status::error("not an address: " + m_options.listen.address);
    }
    const tcp::endpoint endpoint(address, m_options.listen.port);
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        m_acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        std::ostringstream text;
        text << "cannot listen on " << endpoint << ": " << ec.message();
        return Status::error(text.str());
    }
    const std::shared_ptr<const Source> source = m_source.get();
    std::ostringstream text;
    text << "listening on " << m_acceptor.local_endpoint(ec) << ", " << source->rows()
         << " rows from ";
    if (source->isBuiltIn()) {
        text << "the built-in directory";
    } else {
        const std::size_t files = source->files().size();
        text << files << (files == 1 ? " registry file" : " registry files");
    }
    m_log.say(text.str());
    if (!m_options.registryDir.empty()) {
        return m_setWatch.start();
    }
    return {};
}

void Server::accept() {
    Worker& worker = *m_workers[m_next];
    m_next = (m_next + 1) % m_workers.size();
    m_acceptor.async_accept(worker.context, [this, &worker](error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors, say: pause rather than spin.
            m_acceptRetry.expires_after(std::chrono::milliseconds(50));
            m_acceptRetry.async_wait([this](error_code e) {
                if (!e) {
                    accept();
                }
            });
            return;
        }
        socket.set_option(tcp::no_delay(true), ec);
        asio::post(
            worker.context, [&worker, place = m_places.take(), s = std::move(socket)]() mutable {
                std::make_shared<Connection>(worker, std::move(s), std::move(place))->start();
            });
        accept();
    });
}

void Server::waitForSignals() {
    m_signals.async_wait([this](error_code ec, int signal) {
        if (ec) {
            return;
        }
        if (signal != SIGHUP) {
            stop();  // and wait for no more signals, or the loop would never run out of work
            return;
        }
        reload();
        waitForSignals();
    });
}

void Server::stop() {
    error_code ignored;
    // Whoever sends a second one wants no more waiting. SIGHUP stays with the signal set,
    // which no longer waits for it: one now reloads nothing, nor ends the process.
    g_atOnce = m_log.program() + ": stopping at once\n";
    m_signals.remove(SIGTERM, ignored);
    m_signals.remove(SIGINT, ignored);
    struct sigaction atOnce {};
    atOnce.sa_handler = stopAtOnce;
    sigemptyset(&atOnce.sa_mask);
    sigaction(SIGTERM, &atOnce, nullptr);
    sigaction(SIGINT, &atOnce, nullptr);
    // Said once a second signal is acted on, so that whoever waits for it may send one.
    m_log.say("stopping");
    notifyServiceManager("STOPPING=1");
    m_stopping = true;
    m_cutter = std::thread([this] { cutWhenDue(); });
    m_acceptor.close(ignored);
    m_acceptRetry.cancel();
    m_setWatch.stop();
    for (const auto& worker : m_workers) {
        asio::post(worker->context, [w = worker.get()] {
            // A connection that closes leaves the list only when its last handler has run.
            for (Connection* connection : w->connections) {
                connection->stop();
            }
        });
    }
    m_keepRunning.clear();
    asio::post(m_loader, [this] { m_trim.cancel(); });
    m_loaderRunning.reset();
}

void Server::cutWhenDue() {
    std::unique_lock lock(m_endLock);
    if (m_ended.wait_for(lock, m_options.stopTimeout, [this] { return m_loopsEnded; })) {
        return;
    }
    m_log.say("stop timeout: closing the connections still open");
    for (const auto& worker : m_workers) {
        asio::post(worker->context, [w = worker.get()] {
            for (Connection* connection : w->connections) {
                connection->cut();
            }
        });
    }
}

void Server::trimAfterFloods() {
    m_trim.expires_after(kTrimEvery);
    m_trim.async_wait([this](error_code ec) {
        if (ec) {
            return;
        }
        if (m_places.fallSinceHighest() >= kTrimAfter) {
            malloc_trim(0);
        }
        trimAfterFloods();
    });
}

void Server::reload() {
    if (m_options.registryFiles.empty() && m_options.registryDir.empty()) {
        m_log.say("nothing to reload: the built-in directory answers");
        return;
    }
    if (m_reloadQueued.exchange(true)) {
        return;  // the queued reload will read the files as they are then
    }
    asio::post(m_loader, [this] {
        m_reloadQueued = false;
        notifyServiceManager("RELOADING=1");
        // A pipe put in place of a file would hold the reload until a writer comes.
        const Result<std::vector<std::string>> files = filesToRead(m_options);
        if (!files) {
            m_log.say(files.status().message());
        }
        Result<std::shared_ptr<const Source>> fresh =
            files ? Source::fromFiles(*files, m_log, registry::Streams::Refuse)
                  : Result<std::shared_ptr<const Source>>(files.status());
        const std::shared_ptr<const Source> current = m_source.get();
        if (fresh && 2 * (*fresh)->rows() < current->rows() && !m_options.acceptShrink) {
            // A file cut short or emptied by mistake must not take the answers with it.
            const std::string reason = "the files give " + std::to_string((*fresh)->rows()) +
                                       " rows, fewer than half of the " +
                                       std::to_string(current->rows()) +
                                       " answering; --accept-shrink takes such a reload";
            m_source.replace(current->withRefusal(reason));
            m_log.say("reload refused: " + reason + "; still answering from the previous " +
                      std::to_string(current->rows()) + " rows");
        } else if (fresh) {
            const std::size_t rows = (*fresh)->rows();
            m_source.replace(std::move(*fresh));
            // Said once the new rows answer: whoever waits for it may count on them.
            m_log.say("reloaded, " + std::to_string(rows) + " rows");
        } else {
            m_log.say("reload failed; still answering from the previous " +
                      std::to_string(m_source.get()->rows()) + " rows");
        }
        notifyServiceManager("READY=1");
    });
}

void Server::run() {
    accept();
    waitForSignals();
    trimAfterFloods();
    notifyServiceManager("READY=1");
    // A handler that throws (out of memory, say) costs its connection, not the service.
    const auto runLoop = [this](asio::io_context& context) {
        while (true) {
            try {
                context.run();
                return;
            } catch (const std::exception& e) {
                m_log.say(e.what());
            }
        }
    };
    std::packaged_task<void()> loading([&] { runLoop(m_loader); });
    std::future<void> loaded = loading.get_future();
    std::thread loader(std::move(loading));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_workers.size(); ++i) {
        threads.emplace_back([&, i] { runLoop(m_workers[i]->context); });
    }
    runLoop(m_workers.front()->context);
    for (std::thread& thread : threads) {
        thread.join();
    }
    {
        const std::lock_guard lock(m_endLock);
        m_loopsEnded = true;
    }
    m_ended.notify_one();
    if (m_cutter.joinable()) {
        m_cutter.join();
    }
    if (loaded.wait_for(kReloadGrace) != std::future_status::ready) {
        // A read cannot be called off, and its file may take long or never end: the rows it
        // loads would answer nobody.
        m_log.say("stopped without waiting for the reload under way");
        std::_Exit(0);
    }
    loader.join();
}

// Every connection holds a descriptor: allow as many as the connections let in.
void raiseDescriptorLimit(std::size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, connections + 64);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

void holdSignals() {
    const sigset_t held = stopAndReload();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

Status serve(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log) {
    raiseDescriptorLimit(options.maxConnections);
    Server server(options, std::move(source), log);
    if (Status listening = server.listen(); !listening) {
        return listening;
    }
    server.run();
    return {};
}

}  // namespace service
