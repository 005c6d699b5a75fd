#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "ConnectionPlaces.h"
#include "Deadline.h"
#include "Limits.h"
#include "Response.h"
#include "ResponseHead.h"

namespace service {

struct Worker;

// One client connection, from the accepted socket to its close: it reads each request's
// header, has the handlers decide the response, writes it, and for a POST reads the body in
// pieces while the answers go out. Only its worker's thread touches it. Where it stands is one
// State; the timer, the place it holds and the response under way are values of their own.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(Worker& worker, boost::asio::ip::tcp::socket socket, ConnectionPlaces::Place place);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reads requests; without a place, tells the client so and closes.
    void start();
    // The server stops: a connection waiting for a request that has not begun closes now, any
    // other after its response.
    void stop();
    // The server stops and the time for requests in flight has run out: closes at once.
    void cut() { close(); }

  private:
    enum class State {
        AwaitingRequest,  // reading a request's header
        Responding,       // writing a whole response
        ReadingBody,      // a POST's body, before any answer went out: a fault is refused
        Answering,        // a POST's answers have begun: a fault can only cut them short
        Draining,         // after the last response, reading what the peer still sends
        Closed,
    };
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

    bool stopping() const;
    bool requestBegun() const;
    bool requestLineTooLong() const;

    void readRequest();
    // Reads until the header section has come whole, refusing a folded one, then has the
    // library parse it.
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    // Settles whether the connection outlives `response`, then gives its head.
    ResponseHead headOf(const Response& response, BodyEnd end);
    void respond(Response response);
    // Writes `bytes` within the timeout, then goes on with `then`; a failed write ends the
    // connection.
    void send(boost::asio::const_buffer bytes, void (Connection::*then)());
    // After a whole response: the next request, or the end.
    void next();

    void beginAnswers(Response response);
    void readBody();
    void onBody(boost::beast::error_code ec);
    // Whether the peer has sent nothing more for now: a slow one's answers go out at once.
    bool caughtUp();
    // Refused while no answer has gone out; after that the response is cut short, which is
    // how HTTP says that it is incomplete.
    void refuseBody(Response refusal);
    void sendAnswers(bool last);

    // Sends nothing more and reads what the peer still sends, so that a response it has not
    // read yet is not lost to a reset; then closes.
    void closeGracefully();
    void drain();
    void close();

    Worker& m_worker;
    boost::asio::ip::tcp::socket m_socket;
    Deadline m_deadline;
    TimedSocket m_stream{m_socket, m_deadline};
    const ConnectionPlaces::Place m_place;
    std::list<Connection*>::iterator m_entry;
    State m_state = State::AwaitingRequest;

    boost::beast::flat_buffer m_buffer{kReadAhead};
    std::optional<Parser> m_parser;
    // Of the last request whose header was read.
    unsigned m_version = 11;
    // The request asked to keep the connection, and nothing since has ended that.
    bool m_keepAlive = false;
    // What goes out next: a whole response, or the head of a streamed one.
    std::string m_out;
    // The last body's allocation, for the next.
    std::string m_storage;
    // A POST's response while its answers stream.
    Response m_response;
    // The body is read in pieces into this.
    std::unique_ptr<char[]> m_piece;
    std::size_t m_drained = 0;
};

}  // namespace service
