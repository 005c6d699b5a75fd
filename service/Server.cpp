#include "Server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "Json.h"
#include "Notify.h"
#include "Requests.h"
#include "Source.h"
#include "Utf8.h"

namespace service {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// As common servers draw them: a long URL is refused as such, long header sections apart.
constexpr std::size_t kRequestLineLimit = 8 * 1024;
constexpr std::size_t kHeaderLimit = 16 * 1024;
// Answers are sent in blocks of about this size; the body is read in pieces of it.
constexpr std::size_t kAnswerBlock = 256 * 1024;
constexpr std::size_t kBodyPiece = 256 * 1024;
// What a closing connection may still send us, and for how long, before it is cut.
constexpr std::size_t kDrainLimit = 1 << 20;
constexpr std::chrono::seconds kDrainTime{2};

// "Wed, 16 Dec 2026 11:00:00 GMT", made once a second per thread.
std::string_view httpDate() {
    thread_local std::time_t last = -1;
    thread_local char text[32];
    const std::time_t now = std::time(nullptr);
    if (now != last) {
        static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                      tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                      tm.tm_sec);
        last = now;
    }
    return text;
}

std::string errorJson(std::string_view message) {
    std::string body = R"({"error":)";
    appendJsonString(message, body);
    body += "}\n";
    return body;
}

std::string_view view(beast::string_view text) {
    return std::string_view(text.data(), text.size());
}

bool isHttpError(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::end_of_stream).category();
}

class Server;
class Session;

// One thread's share: its event loop, the connections it serves, and its readers of the
// current source. Only its own thread touches them.
struct Worker {
    asio::io_context context{1};
    std::list<Session*> sessions;
    // The server's source as this thread last saw it: taking it anew for every request would
    // have the threads contend for its count of owners.
    std::shared_ptr<const Source> source;
    std::uint64_t generation = 0;
    // This thread's readers of `source`, one a format, made when first asked for. Each answer
    // is made whole within one handler, so the thread's connections take turns with them.
    std::array<std::unique_ptr<Answerer>, 3> answerers;

    Answerer& answerer(Format format) {
        std::unique_ptr<Answerer>& a = answerers[static_cast<std::size_t>(format)];
        if (!a) {
            a = source->answers().answerer(format);
        }
        return *a;
    }
};

class Server {
  public:
    Server(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log);

    Status listen();
    void run();

    const ServerOptions& options() const { return m_options; }
    std::shared_ptr<const Source> source() const {
        const std::lock_guard lock(m_sourceLock);
        return m_source;
    }
    // The same through the thread's copy, renewed after a reload.
    const std::shared_ptr<const Source>& source(Worker& worker) const {
        const std::uint64_t generation = m_generation.load(std::memory_order_acquire);
        if (worker.generation != generation) {
            // The readers go first: they read the source they were made for.
            worker.answerers = {};
            worker.source = source();
            worker.generation = generation;
        }
        return worker.source;
    }
    const Log& log() const { return m_log; }
    bool stopping() const { return m_stopping.load(std::memory_order_relaxed); }
    std::atomic<std::size_t>& open() { return m_open; }

  private:
    void accept();
    void waitForSignals();
    void stop();
    void reload();

    const ServerOptions m_options;
    const Log m_log;
    // Taken only when a thread sees that the generation has moved on: rarely, so a plain lock.
    mutable std::mutex m_sourceLock;
    std::shared_ptr<const Source> m_source;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> m_keepRunning;
    tcp::acceptor m_acceptor;
    asio::signal_set m_signals;
    asio::steady_timer m_acceptRetry;
    // Reloads run here, one after another, away from the threads that answer.
    asio::io_context m_loader{1};
    asio::executor_work_guard<asio::io_context::executor_type> m_loaderRunning;
    std::atomic<std::uint64_t> m_generation{1};
    std::atomic<bool> m_reloadQueued{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_open{0};
    std::size_t m_next = 0;
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(Server& server, Worker& worker, tcp::socket socket)
        : m_server(server),
          m_worker(worker),
          m_socket(std::move(socket)),
          m_timer(m_socket.get_executor()) {
        m_place = m_worker.sessions.insert(m_worker.sessions.end(), this);
    }
    ~Session() {
        m_worker.sessions.erase(m_place);
        if (m_counted) {
            m_server.open().fetch_sub(1, std::memory_order_relaxed);
        }
    }

    void start(bool refuse) {
        allow(m_server.options().timeout);
        // A refused connection holds no place: it lingers only to be told so.
        m_counted = !refuse;
        if (refuse) {
            m_keepAlive = false;
            sendError(http::status::service_unavailable, "too many connections; try again later");
            return;
        }
        readRequest();
    }

    // The server stops: a connection waiting for a request that has not begun is closed; any
    // other ends after its response.
    void stop() {
        m_keepAlive = false;
        if (m_idle && m_buffer.size() == 0 && !(m_parser && m_parser->got_some())) {
            m_closing = true;
            beast::error_code ignored;
            m_socket.cancel(ignored);
        }
    }

  private:
    using Parser = http::request_parser<http::buffer_body>;

    // One timer per connection, moved on by setting the deadline only; it cancels what is
    // pending once the deadline has passed.
    void watch() {
        m_watching = true;
        // Replaces a wait still pending, whose handler then does nothing.
        m_timer.expires_at(m_deadline);
        m_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (ec || !self->m_socket.is_open()) {
                self->m_watching = false;
                return;
            }
            if (Clock::now() < self->m_deadline) {
                self->watch();
                return;
            }
            self->m_watching = false;
            self->m_timedOut = true;
            beast::error_code ignored;
            self->m_socket.cancel(ignored);
        });
    }
    void allow(Clock::duration time) {
        m_deadline = Clock::now() + time;
        m_timedOut = false;
        if (!m_watching || m_deadline < m_timer.expiry()) {
            watch();
        }
    }

    void readRequest() {
        if (m_server.stopping() || m_closing) {
            close();
            return;
        }
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        m_parser->body_limit(m_server.options().maxBody);
        m_idle = true;
        m_head = false;
        allow(m_server.options().timeout);
        http::async_read_header(
            m_socket, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        const bool begun = m_buffer.size() > 0 || m_parser->got_some();
        m_idle = false;
        if (ec) {
            if (m_timedOut) {
                m_keepAlive = false;
                if (begun) {
                    sendError(http::status::request_timeout, "the request took too long to arrive");
                } else {
                    close();
                }
            } else if (m_closing || ec == http::error::end_of_stream || !isHttpError(ec)) {
                close();  // the peer left, the server stops, or the socket failed
            } else {
                refuseMalformed(ec);
            }
            return;
        }
        const auto& request = m_parser->get();
        m_version = request.version();
        m_keepAlive = request.keep_alive() && !m_server.stopping();
        const bool hasBody = m_parser->chunked() || m_parser->content_length().value_or(0) > 0;
        // A body whose end only a coding we do not speak would tell cannot be read, nor
        // anything after it.
        if (const auto coding = request.find(http::field::transfer_encoding);
            coding != request.end()) {
            if (!m_parser->chunked()) {
                m_keepAlive = false;
                sendError(http::status::bad_request, "a body whose length cannot be told");
                return;
            }
            if (!equalsNoCase(view(coding->value()), "chunked")) {
                m_keepAlive = false;
                sendError(http::status::not_implemented,
                          "only the chunked transfer coding is understood");
                return;
            }
        }
        std::string_view target(request.target().data(), request.target().size());
        if (request.method_string().size() + target.size() + 10 > kRequestLineLimit) {
            m_keepAlive = false;
            sendError(http::status::uri_too_long, "the request line is longer than 8 KiB");
            return;
        }
        // A target may name the server too ("http://host/lookup").
        if (const std::size_t scheme = target.find("://");
            !target.starts_with('/') && scheme != std::string_view::npos) {
            const std::size_t path = target.find('/', scheme + 3);
            target = path == std::string_view::npos ? "/" : target.substr(path);
        }
        const std::size_t mark = target.find('?');
        const std::string_view path = target.substr(0, mark);
        const std::string_view query =
            mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
        const http::verb method = request.method();
        const bool read = method == http::verb::get || method == http::verb::head;
        m_head = method == http::verb::head;
        m_lookupPath = path == "/lookup";

        if (m_lookupPath && method == http::verb::post) {
            const auto accept = request.find(http::field::accept);
            const std::optional<Format> format = acceptedFormat(
                accept == request.end() ? std::string_view() : view(accept->value()));
            if (!format) {
                m_keepAlive = false;
                sendError(http::status::not_acceptable,
                          "answers come as application/x-ndjson, text/csv or "
                          "text/tab-separated-values");
                return;
            }
            beginAnswers(*format);
            return;
        }
        // Any body but a POST's is not read: the connection ends after the response.
        if (hasBody) {
            m_keepAlive = false;
        }
        if (!m_lookupPath && path != "/health") {
            sendError(http::status::not_found, "no such resource: /lookup and /health are served");
        } else if (method == http::verb::options && !m_server.options().allowOrigin.empty()) {
            respond(http::status::no_content, {}, {});
        } else if (!read) {
            sendError(http::status::method_not_allowed, "this method is not allowed here");
        } else if (path == "/health") {
            respond(http::status::ok, "application/json", m_server.source(m_worker)->health());
        } else {
            lookUpOne(query);
        }
    }

    void refuseMalformed(beast::error_code ec) {
        m_keepAlive = false;
        if (ec == http::error::header_limit) {
            if (requestLineTooLong()) {
                sendError(http::status::uri_too_long, "the request line is longer than 8 KiB");
            } else {
                sendError(http::status::request_header_fields_too_large,
                          "the request header is longer than 16 KiB");
            }
        } else if (ec == http::error::body_limit) {
            sendError(
                http::status::payload_too_large,
                "the body is larger than " + std::to_string(m_server.options().maxBody) + " bytes");
        } else {
            sendError(http::status::bad_request, "malformed request: " + ec.message());
        }
    }

    // After the header limit was hit: whether it was the request line that ran over. The
    // parser may or may not have taken the line in by then.
    bool requestLineTooLong() const {
        const auto& request = m_parser->get();
        if (!request.target().empty()) {
            return request.method_string().size() + request.target().size() + 10 >
                   kRequestLineLimit;
        }
        const std::string_view data(static_cast<const char*>(m_buffer.data().data()),
                                    m_buffer.size());
        return data.substr(0, kRequestLineLimit).find('\n') == std::string_view::npos;
    }

    void lookUpOne(std::string_view query) {
        const Result<std::string> text = numberParameter(query);
        if (!text) {
            sendError(http::status::bad_request, text.status().message());
            return;
        }
        m_answers.clear();
        m_server.source(m_worker);
        m_worker.answerer(Format::Jsonl).answerTo(*text, m_answers);
        respond(http::status::ok, "application/json", m_answers);
    }

    // The status line and the fields every response carries, into `out`.
    void beginHead(http::status status, std::string_view type, std::string& out) const {
        out.append(m_version >= 11 ? "HTTP/1.1 " : "HTTP/1.0 ");
        out.append(std::to_string(static_cast<unsigned>(status))).append(" ");
        out.append(view(http::obsolete_reason(status))).append("\r\nDate: ");
        out.append(httpDate()).append("\r\n");
        if (!type.empty()) {
            out.append("Content-Type: ").append(type).append("\r\n");
        }
        const ServerOptions& options = m_server.options();
        if (!options.allowOrigin.empty()) {
            out.append("Access-Control-Allow-Origin: ").append(options.allowOrigin).append("\r\n");
        }
        if (!m_keepAlive && m_version >= 11) {
            out.append("Connection: close\r\n");
        } else if (m_keepAlive && m_version < 11) {
            out.append("Connection: keep-alive\r\n");
        }
    }

    void respond(http::status status, std::string_view type, std::string_view body) {
        m_out.clear();
        beginHead(status, type, m_out);
        if (status == http::status::method_not_allowed) {
            m_out.append("Allow: ").append(allowed()).append("\r\n");
        }
        if (status == http::status::no_content) {
            m_out.append("Access-Control-Allow-Methods: ").append(allowed()).append("\r\n");
            m_out.append("Access-Control-Allow-Headers: Content-Type, Accept\r\n");
            m_out.append("Access-Control-Max-Age: 600\r\n\r\n");
        } else {
            // A HEAD response tells the length of the body a GET would get, without the body.
            m_out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
            if (!m_head) {
                m_out.append(body);
            }
        }
        allow(m_server.options().timeout);
        asio::async_write(m_socket, asio::buffer(m_out),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) {
                                  self->close();
                              } else {
                                  self->next();
                              }
                          });
    }

    std::string_view allowed() const {
        const bool cors = !m_server.options().allowOrigin.empty();
        if (m_lookupPath) {
            return cors ? "GET, HEAD, POST, OPTIONS" : "GET, HEAD, POST";
        }
        return cors ? "GET, HEAD, OPTIONS" : "GET, HEAD";
    }

    void sendError(http::status status, std::string_view message) {
        respond(status, "application/json", errorJson(message));
    }

    // After a whole response: the next request, or the end.
    void next() {
        if (m_keepAlive && !m_server.stopping()) {
            readRequest();
        } else {
            closeGracefully();
        }
    }

    // --- POST /lookup: answers stream out while the body streams in.

    void beginAnswers(Format format) {
        m_format = format;
        m_source = m_server.source(m_worker);
        m_lines = {};
        m_lineNumber = 0;
        m_answering = false;
        m_answers.clear();
        answerer().header(m_answers);
        m_piece = std::make_unique<char[]>(kBodyPiece);
        const auto expect = m_parser->get().find(http::field::expect);
        if (expect != m_parser->get().end() &&
            equalsNoCase(view(expect->value()), "100-continue") && m_version >= 11 &&
            !m_parser->is_done()) {
            allow(m_server.options().timeout);
            asio::async_write(m_socket,
                              asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (ec) {
                                      self->close();
                                  } else {
                                      self->readBody();
                                  }
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        if (m_parser->is_done()) {
            finishAnswers();
            return;
        }
        auto& body = m_parser->get().body();
        body.data = m_piece.get();
        body.size = kBodyPiece;
        allow(m_server.options().timeout);
        http::async_read(
            m_socket, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec) {
        if (ec == http::error::need_buffer) {
            ec = {};
        }
        if (ec) {
            if (m_timedOut) {
                badBody(http::status::request_timeout, "the body took too long to arrive");
            } else if (ec == http::error::partial_message) {
                badBody(http::status::bad_request, "the body ended before its announced length");
            } else if (isHttpError(ec)) {
                refuseOrCut(ec);
            } else {
                close();
            }
            return;
        }
        const std::size_t got = kBodyPiece - m_parser->get().body().size;
        Answerer& lookup = answerer();
        bool wellFormed = true;
        m_lines.feed(std::string_view(m_piece.get(), got), [&](std::string_view line) {
            wellFormed = wellFormed && answerLine(lookup, line);
        });
        if (m_parser->is_done()) {
            m_lines.finish([&](std::string_view line) {
                wellFormed = wellFormed && answerLine(lookup, line);
            });
        }
        if (!wellFormed) {
            badBody(http::status::bad_request,
                    "line " + std::to_string(m_lineNumber) + " of the body is not UTF-8");
        } else if (m_parser->is_done()) {
            finishAnswers();
        } else if (m_answers.size() >= kAnswerBlock) {
            sendAnswers(false);
        } else {
            readBody();
        }
    }

    // The reader of the source this POST began with: the thread's own while that is the
    // current one, else one of the request's own.
    Answerer& answerer() {
        if (m_ownAnswerer) {
            return *m_ownAnswerer;
        }
        if (m_server.source(m_worker) == m_source) {
            return m_worker.answerer(m_format);
        }
        m_ownAnswerer = m_source->answers().answerer(m_format);
        return *m_ownAnswerer;
    }

    bool answerLine(Answerer& lookup, std::string_view line) {
        ++m_lineNumber;
        if (!text::isUtf8(line)) {
            return false;
        }
        lookup.answerTo(line, m_answers);
        return true;
    }

    void refuseOrCut(beast::error_code ec) {
        if (m_answering) {
            close();
        } else {
            refuseMalformed(ec);
        }
    }

    // A body found wanting: refused while no answer has gone out; after that the response is
    // cut short, which is how HTTP says that it is incomplete.
    void badBody(http::status status, std::string_view message) {
        if (m_answering) {
            close();
            return;
        }
        m_keepAlive = false;
        sendError(status, message);
    }

    void finishAnswers() {
        m_lines.finish([](std::string_view) {});
        sendAnswers(true);
    }

    void sendAnswers(bool last) {
        const auto written = [self = shared_from_this(), last](beast::error_code ec, std::size_t) {
            if (ec) {
                self->close();
                return;
            }
            self->m_answers.clear();
            if (last) {
                self->m_piece.reset();
                self->m_ownAnswerer.reset();
                self->m_source.reset();
                self->next();
            } else {
                self->readBody();
            }
        };
        // HTTP/1.0 knows no chunks: the answers run to the end of the connection.
        const bool chunked = m_version >= 11;
        if (!m_answering) {
            m_answering = true;
            if (!chunked) {
                m_keepAlive = false;
            }
            m_out.clear();
            beginHead(http::status::ok, contentType(m_format), m_out);
            if (chunked) {
                m_out.append("Transfer-Encoding: chunked\r\n");
            }
            m_out.append("\r\n");
        } else {
            m_out.clear();
        }
        allow(m_server.options().timeout);
        const asio::const_buffer head = asio::buffer(m_out);
        const asio::const_buffer answers = asio::buffer(m_answers);
        if (!chunked) {
            asio::async_write(m_socket, std::array{head, answers}, written);
        } else if (m_answers.empty()) {
            asio::async_write(m_socket, beast::buffers_cat(head, http::make_chunk_last()), written);
        } else if (last) {
            asio::async_write(
                m_socket,
                beast::buffers_cat(head, http::make_chunk(answers), http::make_chunk_last()),
                written);
        } else {
            asio::async_write(m_socket, beast::buffers_cat(head, http::make_chunk(answers)),
                              written);
        }
    }

    // --- Ending a connection.

    // Sends nothing more and reads what the peer still sends, so that a response it has not
    // read yet is not lost to a reset; then closes.
    void closeGracefully() {
        beast::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        m_drained = 0;
        allow(
            std::min<std::chrono::steady_clock::duration>(kDrainTime, m_server.options().timeout));
        drain();
    }

    void drain() {
        if (!m_piece) {
            m_piece = std::make_unique<char[]>(kBodyPiece);
        }
        m_socket.async_read_some(asio::buffer(m_piece.get(), kBodyPiece),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     self->m_drained += n;
                                     if (ec || self->m_drained > kDrainLimit) {
                                         self->close();
                                     } else {
                                         self->drain();
                                     }
                                 });
    }

    void close() {
        beast::error_code ignored;
        m_socket.close(ignored);
        m_timer.cancel();
    }

    Server& m_server;
    Worker& m_worker;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    Clock::time_point m_deadline = Clock::now();
    std::list<Session*>::iterator m_place;
    beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    // What goes out next: a whole response, or the head of a streamed one.
    std::string m_out;
    unsigned m_version = 11;
    bool m_keepAlive = true;
    bool m_head = false;
    bool m_lookupPath = false;
    bool m_counted = false;
    bool m_watching = false;
    // Waiting for a request: the server's stop may close the connection.
    bool m_idle = false;
    bool m_closing = false;
    bool m_timedOut = false;
    std::size_t m_drained = 0;

    // A POST's answers: the source it began with, its format, what has come of the body.
    std::shared_ptr<const Source> m_source;
    std::unique_ptr<Answerer> m_ownAnswerer;
    Format m_format = Format::Jsonl;
    std::unique_ptr<char[]> m_piece;
    LineSplitter m_lines;
    std::size_t m_lineNumber = 0;
    std::string m_answers;
    // The response has begun: its status can no longer change.
    bool m_answering = false;
};

Server::Server(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log)
    : m_options(options),
      m_log(log),
      m_source(std::move(source)),
      m_acceptor(m_workers.emplace_back(std::make_unique<Worker>())->context),
      m_signals(m_workers.front()->context, SIGINT, SIGTERM, SIGHUP),
      m_acceptRetry(m_workers.front()->context),
      m_loaderRunning(m_loader.get_executor()) {
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    while (m_workers.size() < threads) {
        m_workers.push_back(std::make_unique<Worker>());
    }
    for (const auto& worker : m_workers) {
        m_keepRunning.push_back(asio::make_work_guard(worker->context));
    }
}

Status Server::listen() {
    beast::error_code ec;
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
    const std::shared_ptr<const Source> source = this->source();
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
    return {};
}

void Server::accept() {
    Worker& worker = *m_workers[m_next];
    m_next = (m_next + 1) % m_workers.size();
    m_acceptor.async_accept(
        worker.context, [this, &worker](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) {
                return;
            }
            if (ec) {
                // Out of descriptors, say: pause rather than spin.
                m_acceptRetry.expires_after(std::chrono::milliseconds(50));
                m_acceptRetry.async_wait([this](beast::error_code e) {
                    if (!e) {
                        accept();
                    }
                });
                return;
            }
            socket.set_option(tcp::no_delay(true), ec);
            // Only this thread adds, so the count read is the count added to.
            const bool refuse = m_open.load(std::memory_order_relaxed) >= m_options.maxConnections;
            if (!refuse) {
                m_open.fetch_add(1, std::memory_order_relaxed);
            }
            asio::post(worker.context, [this, &worker, refuse, s = std::move(socket)]() mutable {
                std::make_shared<Session>(*this, worker, std::move(s))->start(refuse);
            });
            accept();
        });
}

void Server::waitForSignals() {
    m_signals.async_wait([this](beast::error_code ec, int signal) {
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
    m_log.say("stopping");
    notifyServiceManager("STOPPING=1");
    m_stopping = true;
    beast::error_code ignored;
    m_acceptor.close(ignored);
    m_acceptRetry.cancel();
    for (const auto& worker : m_workers) {
        asio::post(worker->context, [w = worker.get()] {
            for (Session* session : w->sessions) {
                session->stop();
            }
        });
    }
    m_keepRunning.clear();
    m_loaderRunning.reset();
}

void Server::reload() {
    if (m_options.registryFiles.empty()) {
        m_log.say("nothing to reload: the built-in directory answers");
        return;
    }
    if (m_reloadQueued.exchange(true)) {
        return;  // the queued reload will read the files as they are then
    }
    asio::post(m_loader, [this] {
        m_reloadQueued = false;
        notifyServiceManager("RELOADING=1");
        Result<std::shared_ptr<const Source>> fresh =
            Source::fromFiles(m_options.registryFiles, m_log);
        if (fresh) {
            const std::size_t rows = (*fresh)->rows();
            {
                const std::lock_guard lock(m_sourceLock);
                m_source.swap(*fresh);
            }
            m_generation.fetch_add(1, std::memory_order_release);
            // Said once the new rows answer: whoever waits for it may count on them.
            m_log.say("reloaded, " + std::to_string(rows) + " rows");
        } else {
            m_log.say("reload failed; still answering from the previous " +
                      std::to_string(source()->rows()) + " rows");
        }
        notifyServiceManager("READY=1");
    });
}

void Server::run() {
    accept();
    waitForSignals();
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
    std::vector<std::thread> threads;
    threads.emplace_back([&] { runLoop(m_loader); });
    for (std::size_t i = 1; i < m_workers.size(); ++i) {
        threads.emplace_back([&, i] { runLoop(m_workers[i]->context); });
    }
    runLoop(m_workers.front()->context);
    for (std::thread& thread : threads) {
        thread.join();
    }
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
