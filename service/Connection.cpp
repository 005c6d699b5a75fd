/*
 * Runs a connection as a chain of asynchronous steps, each started by the one before, so that one
 * read or write is under way at a time. readRequest() leads through readHeader() to onHeader(),
 * which either writes a whole response or starts the loop of readBody(), onBody() and
 * sendAnswers(); next() then begins again or drains and closes. Each completion handler holds a
 * shared_ptr to the connection, which keeps it alive until the last one has run. m_state tells
 * whether a fault can still be answered with an error or only by closing.
 */
#include "Connection.h"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_cat.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/read.hpp>

#include "Handlers.h"
#include "Limits.h"
#include "Requests.h"
#include "Worker.h"

namespace service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Whether the parser refused what came, rather than the socket failing.
bool isHttpError(const beast::error_code& ec) {
    // Any error of the library would do here: they share one category object, and categories
    // compare by identity.
    return ec.category() == http::make_error_code(http::error::end_of_stream).category();
}

}  // namespace

// The connection enters itself in the worker's list and keeps the iterator. Iterators of a
// std::list stay valid while other entries come and go, so the destructor can erase exactly this
// one.
Connection::Connection(Worker& worker, tcp::socket socket, ConnectionPlaces::Place place)
    : m_worker(worker),
      m_socket(std::move(socket)),
      m_deadline(m_socket),
      m_place(std::move(place)),
      m_entry(m_worker.connections.insert(m_worker.connections.end(), this)) {}

Connection::~Connection() {
    m_worker.connections.erase(m_entry);
}

void Connection::start() {
    // weak_from_this() gives a usable pointer only once a shared_ptr owns the object, so this
    // cannot move into the constructor.
    m_deadline.keep(weak_from_this());
    // No request has been read, so m_keepAlive is still false and next() closes after the refusal.
    if (!m_place) {
        // A refused connection holds no place: it lingers only to be told so.
        respond(closingError(http::status::service_unavailable,
                             "too many connections; try again later"));
        return;
    }
    readRequest();
}

void Connection::stop() {
    // Other states need nothing here: headOf(), next() and readRequest() ask stopping()
    // themselves.
    if (m_state == State::AwaitingRequest && !requestBegun()) {
        close();
    }
}

bool Connection::stopping() const {
    return m_worker.stopping.load(std::memory_order_relaxed);
}

bool Connection::requestBegun() const {
    // Header bytes wait in m_buffer until their section is complete and then move to the parser,
    // so both places have to be asked.
    return m_buffer.size() > 0 || (m_parser && m_parser->got_some());
}

// After the header limit was hit: whether it was the request line that ran over. The parser
// may or may not have taken the line in by then.
bool Connection::requestLineTooLong() const {
    // When readHeader() itself finds the limit reached, the parser has been given nothing and the
    // target is empty; the raw bytes then decide.
    const auto& request = m_parser->get();
    if (!request.target().empty()) {
        return service::requestLineTooLong(request.method_string(), request.target());
    }
    return requestLineUnended(
        std::string_view(static_cast<const char*>(m_buffer.data().data()), m_buffer.size()));
}

void Connection::readRequest() {
    if (stopping()) {
        close();
        return;
    }
    m_state = State::AwaitingRequest;
    // A parser serves one message, so each request gets a new one. m_buffer is not cleared: it may
    // already hold the start of the next request, which readHeader() looks at before it reads from
    // the socket.
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
    m_parser->body_limit(m_worker.options.maxBody);
    // Set once for the whole header: readHeader() does not renew it, however many reads it takes.
    m_deadline.allow(m_worker.options.timeout);
    readHeader();
}

void Connection::readHeader() {
    const std::string_view received(static_cast<const char*>(m_buffer.data().data()),
                                    m_buffer.size());
    // The scan starts again from the first byte after each read, as nothing is consumed before the
    // section has ended.
    const HeaderSection section = scanHeaderSection(received);
    if (section == HeaderSection::Folded) {
        respond(closingError(http::status::bad_request,
                             "a header field line begins with a blank (obs-fold)"));
        return;
    }
    if (section == HeaderSection::Ended) {
        // The whole section is at hand: the library reads it in one step. It ends a section
        // only at CR LF CR LF, so a bare LF would leave it asking for more.
        beast::error_code ec;
        m_buffer.consume(m_parser->put(m_buffer.data(), ec));
        onHeader(ec == http::error::need_more ? beast::error_code(http::error::bad_line_ending)
                                              : ec);
        return;
    }
    if (received.size() >= kHeaderLimit) {
        onHeader(http::error::header_limit);
        return;
    }
    // Asks for no more than the room left: prepare() throws when the buffer would grow beyond its
    // maximum, kReadAhead.
    m_stream.async_read_some(m_buffer.prepare(kReadAhead - m_buffer.size()),
                             [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                 self->m_buffer.commit(n);
                                 // The plain socket reports asio's eof, which onHeader() would
                                 // take for a socket failure and close on without a word.
                                 // Translated, a request broken off halfway gets an error
                                 // response.
                                 if (ec == asio::error::eof) {
                                     // As the library says it: nothing of a request, or part of
                                     // one.
                                     ec = self->m_buffer.size() == 0
                                              ? beast::error_code(http::error::end_of_stream)
                                              : beast::error_code(http::error::partial_message);
                                 }
                                 if (ec) {
                                     self->onHeader(ec);
                                 } else {
                                     self->readHeader();
                                 }
                             });
}

void Connection::onHeader(beast::error_code ec) {
    if (ec) {
        // Asked before the error code is looked at, because a read ended by the timer could
        // otherwise pass for a failed socket and the client would not be told.
        if (m_deadline.passed()) {
            // A client that began a request is told it was too slow; an idle one just loses
            // the connection.
            if (requestBegun()) {
                respond(closingError(http::status::request_timeout,
                                     "the request took too long to arrive"));
            } else {
                close();
            }
        } else if (ec == http::error::end_of_stream || !isHttpError(ec)) {
            close();  // the peer left, the server stops, or the socket failed
        } else {
            respond(refuseUnreadable(ec, requestLineTooLong(), m_worker.options.maxBody));
        }
        return;
    }
    const auto& request = m_parser->get();
    // The library gives ten times the major version plus the minor: 11 for HTTP/1.1, 10 for
    // HTTP/1.0. sendAnswers() chooses the framing by it.
    m_version = request.version();
    m_keepAlive = request.keep_alive();
    Response response = handle(request, framingOf(*m_parser), m_worker.options, m_worker.readers,
                               std::move(m_storage));
    if (response.answers) {
        beginAnswers(std::move(response));
    } else {
        respond(std::move(response));
    }
}

ResponseHead Connection::headOf(const Response& response, BodyEnd end) {
    // This can only turn m_keepAlive off, and next() goes by the result, so the connection does
    // not outlive a head that announced its end. If the header could not be read, the value is
    // still that of the request before, and response.close has to end the connection.
    m_keepAlive = m_keepAlive && !response.close && end != BodyEnd::UntilClose && !stopping();
    return {.version = m_version,
            .status = response.status,
            .date = httpDateNow(),
            .contentType = response.contentType,
            .allowOrigin = m_worker.options.allowOrigin,
            .keepAlive = m_keepAlive,
            .allow = response.allow,
            .preflight = response.preflight,
            .page = response.page,
            .end = end,
            .length = response.body.size()};
}

void Connection::respond(Response response) {
    m_state = State::Responding;
    m_out.clear();
    const BodyEnd end =
        response.status == http::status::no_content ? BodyEnd::None : BodyEnd::Length;
    writeHead(headOf(response, end), m_out);
    // The head still gives the length of the body left out: for a body of 120 bytes it says 120,
    // and none of them follow.
    if (!response.headOnly) {
        m_out.append(response.body);
    }
    // The body has been copied to m_out, so its allocation can go back to m_storage, from where
    // onHeader() lends it to the next handle().
    m_storage = std::move(response.body);
    send(asio::buffer(m_out), &Connection::next);
}

// The buffer only points at its bytes. They must stay unchanged until the handler runs, so m_out
// may not be touched before `then`.
void Connection::send(asio::const_buffer bytes, void (Connection::*then)()) {
    m_deadline.allowBetweenBytes(m_worker.options.timeout);
    asio::async_write(m_stream, bytes,
                      [self = shared_from_this(), then](beast::error_code ec, std::size_t) {
                          if (ec) {
                              self->close();
                          } else {
                              (self.get()->*then)();
                          }
                      });
}

void Connection::next() {
    // The stop may have come while the response was being written, after its head promised to keep
    // the connection.
    if (m_keepAlive && !stopping()) {
        readRequest();
    } else {
        closeGracefully();
    }
}

void Connection::beginAnswers(Response response) {
    m_state = State::ReadingBody;
    m_response = std::move(response);
    m_piece = std::make_unique_for_overwrite<char[]>(kBodyPiece);
    // A client that asked for the go-ahead may hold its body back until it comes. The state stays
    // ReadingBody, so the request can still be refused afterwards. With no body to wait for, the
    // step is skipped.
    if (waitsForContinue(m_parser->get()) && !m_parser->is_done()) {
        send(asio::buffer(kContinue), &Connection::readBody);
    } else {
        readBody();
    }
}

void Connection::readBody() {
    // True here only for a request without a body. feed() has not run, so what goes out is what
    // the stream's constructor wrote.
    if (m_parser->is_done()) {
        sendAnswers(true);
        return;
    }
    auto& body = m_parser->get().body();
    // The parser advances data and lowers size as it fills the piece, so both are set anew each
    // round; onBody() works out the amount from what is left of size.
    body.data = m_piece.get();
    body.size = kBodyPiece;
    // What has come already is taken in whole, however many chunks it holds: a body of tiny
    // chunks then costs a step per piece, not a round through the event loop per chunk.
    beast::error_code ec;
    while (m_buffer.size() > 0 && body.size > 0 && !m_parser->is_done() && !ec) {
        const std::size_t used = m_parser->put(m_buffer.data(), ec);
        m_buffer.consume(used);
        // Neither is a fault: the bytes at hand end inside the framing, or the piece is full.
        if (ec == http::error::need_more || ec == http::error::need_buffer) {
            ec = {};
            break;
        }
        // Without progress the same bytes would be offered for ever.
        if (used == 0) {
            break;
        }
    }
    // Goes to the socket only if the buffer gave no body bytes, no end and no error, as when it
    // held just a chunk's size line.
    if (ec || m_parser->is_done() || body.size < kBodyPiece) {
        onBody(ec);
        return;
    }
    // Renewed for each read, so a long body is not held to one timeout in total.
    m_deadline.allowBetweenBytes(m_worker.options.timeout);
    // What has come is answered as it comes, so a slow body's first lines are answered early.
    http::async_read_some(
        m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

bool Connection::caughtUp() {
    beast::error_code ec;
    // A failed query also gives 0, so the error is checked too; the next read then meets the
    // failure itself.
    return m_socket.available(ec) == 0 && !ec;
}

void Connection::onBody(beast::error_code ec) {
    if (ec == http::error::need_buffer) {
        ec = {};
    }
    if (ec) {
        if (m_deadline.passed()) {
            refuseBody(
                closingError(http::status::request_timeout, "the body took too long to arrive"));
        } else if (ec == http::error::partial_message) {
            refuseBody(closingError(http::status::bad_request,
                                    "the body ended before its announced length"));
        } else if (ec == http::error::buffer_overflow) {
            // Body bytes move on into m_piece, so what fills m_buffer to its limit is chunk
            // framing. This is an HTTP error as well and has to be tested before isHttpError().
            refuseBody(refuseChunkFraming(std::string_view(
                static_cast<const char*>(m_buffer.data().data()), m_buffer.size())));
        } else if (isHttpError(ec)) {
            refuseBody(refuseUnreadable(ec, requestLineTooLong(), m_worker.options.maxBody));
        } else {
            close();
        }
        return;
    }
    // If the piece held 1000 bytes and size came back as 300, 700 were read.
    const std::size_t got = kBodyPiece - m_parser->get().body().size;
    const bool last = m_parser->is_done();
    AnswerStream& answers = *m_response.answers;
    // Also called with an empty piece when the body has ended, since the last line may still be
    // open.
    if (const Status fed = answers.feed(std::string_view(m_piece.get(), got), last); !fed) {
        refuseBody(closingError(http::status::bad_request, fed.message()));
    } else if (last) {
        sendAnswers(true);
    } else if (answers.answers().size() >= kAnswerBlock ||
               (answers.lines() > 0 && !answers.answers().empty() && caughtUp())) {
        // The CSV header is in the answers from the start, so lines() must be above 0 for an early
        // send. Otherwise the head would go out before a line was checked, and a bad first line
        // could no longer be refused.
        sendAnswers(false);
    } else {
        readBody();
    }
}

void Connection::refuseBody(Response refusal) {
    if (m_state == State::Answering) {
        close();
        return;
    }
    // Lets go of the source the request began with.
    m_response = {};
    respond(std::move(refusal));
}

void Connection::sendAnswers(bool last) {
    // HTTP/1.0 knows no chunks: the answers run to the end of the connection.
    const bool chunked = m_version >= 11;
    m_out.clear();
    // Only the first call writes the head; later ones send an empty m_out before their chunk. For
    // HTTP/1.0, headOf() also turns m_keepAlive off, so that next() closes and thereby ends the
    // answers.
    if (m_state != State::Answering) {
        m_state = State::Answering;
        writeHead(headOf(m_response, chunked ? BodyEnd::Chunked : BodyEnd::UntilClose), m_out);
    }
    const auto written = [self = shared_from_this(), last](beast::error_code ec, std::size_t) {
        if (ec) {
            self->close();
            return;
        }
        // The write pointed into this string, so it is cleared only now. No line is fed meanwhile,
        // because readBody() goes on from here.
        self->m_response.answers->answers().clear();
        if (last) {
            // Lets go of the source the request began with.
            self->m_response = {};
            self->m_piece.reset();
            self->next();
        } else {
            self->readBody();
        }
    };
    m_deadline.allowBetweenBytes(m_worker.options.timeout);
    const asio::const_buffer head = asio::buffer(m_out);
    const asio::const_buffer answers = asio::buffer(m_response.answers->answers());
    if (!chunked) {
        asio::async_write(m_stream, std::array{head, answers}, written);
    } else if (answers.size() == 0) {
        // A chunk of length zero is the end mark itself, so empty answers cannot be sent as a
        // chunk. The last call may find nothing left to send.
        asio::async_write(m_stream, beast::buffers_cat(head, http::make_chunk_last()), written);
    } else if (last) {
        asio::async_write(
            m_stream, beast::buffers_cat(head, http::make_chunk(answers), http::make_chunk_last()),
            written);
    } else {
        asio::async_write(m_stream, beast::buffers_cat(head, http::make_chunk(answers)), written);
    }
}

void Connection::closeGracefully() {
    m_state = State::Draining;
    beast::error_code ignored;
    m_socket.shutdown(tcp::socket::shutdown_send, ignored);
    m_drained = 0;
    // One allowance for the whole drain, so a peer that keeps sending is bounded by this time as
    // well as by kDrainLimit.
    m_deadline.allow(std::min<Deadline::Clock::duration>(kDrainTime, m_worker.options.timeout));
    drain();
}

void Connection::drain() {
    // The worker's connections share this buffer; overlapping reads do no harm, as drain() uses
    // only the byte count.
    m_stream.async_read_some(asio::buffer(m_worker.discard),
                             [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                 self->m_drained += n;
                                 // The usual way out is eof, when the peer closes its side.
                                 if (ec || self->m_drained > kDrainLimit) {
                                     self->close();
                                 } else {
                                     self->drain();
                                 }
                             });
}

// May run twice: closing the socket makes a pending operation fail, and its handler calls close()
// again. The object itself goes when the last handler lets go of it.
void Connection::close() {
    m_state = State::Closed;
    beast::error_code ignored;
    m_socket.close(ignored);
    m_deadline.stop();
}

}  // namespace service
