#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "CurrentSource.h"
#include "Options.h"
#include "Response.h"

namespace service {

// What the service answers, decided apart from the socket: the routes (GET and HEAD of
// /lookup and /health, POST /lookup, CORS preflights) with every check of a request whose
// header has come in, and the refusals of one that could not be read. Each returns the whole
// response as a value, so the rules are tested without a connection.

// How the header says the body ends, as the parser read it.
struct BodyFraming {
    bool chunked = false;
    // Chunked, or a length above zero.
    bool present = false;
};

template <typename Parser>
BodyFraming framingOf(const Parser& parser) {
    return {parser.chunked(), parser.chunked() || parser.content_length().value_or(0) > 0};
}

// The response to a request whose header has come in. Lookups read the current source
// through `readers`; a POST's answers will come from the source as it is now. An answer is
// written into `storage`, which a connection hands back from its last response so that its
// answers reuse one allocation.
Response handle(const boost::beast::http::request_header<>& request, BodyFraming body,
                const ServerOptions& options, Readers& readers, std::string storage = {});

// The refusal of a request the parser gave up on (`ec`, one of its own errors) once it had
// read part of it. `requestLineTooLong` tells a header over the limit by its request line.
Response refuseUnreadable(const boost::beast::error_code& ec, bool requestLineTooLong,
                          std::uint64_t maxBody);

// The refusal of a chunked body whose framing did not fit into kReadAhead; `unparsed` is what
// the parser left, which begins where it stood: a chunk's size line, or the last chunk's with
// the trailer fields after it.
Response refuseChunkFraming(std::string_view unparsed);

// {"error":"why"} with its status; the connection stays open, or with closingError ends.
Response errorResponse(boost::beast::http::status status, std::string_view message);
Response closingError(boost::beast::http::status status, std::string_view message);

// Whether a request line of this method and target runs over kRequestLineLimit.
bool requestLineTooLong(std::string_view method, std::string_view target);
// Whether what has come of a request holds no end of its request line within the limit.
bool requestLineUnended(std::string_view received);

// Whether the client waits for kContinue before it sends the body.
bool waitsForContinue(const boost::beast::http::request_header<>& request);

}  // namespace service
