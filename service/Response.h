#pragma once

#include <boost/beast/http/message.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "AnswerStream.h"

namespace service {

// A response as a handler decides it, before a byte of it is written. The connection adds what
// belongs to the exchange rather than the resource: the HTTP version, the date, whether the
// connection goes on, the CORS origin. A POST's answers are no body but a source of one,
// which the connection feeds with the request's body as it comes in.
struct Response {
    boost::beast::http::status status = boost::beast::http::status::ok;
    // Empty: no Content-Type (a preflight's 204).
    std::string_view contentType;
    std::string body;
    // A POST's answers; `body` is then empty.
    std::unique_ptr<AnswerStream> answers;
    // The methods the resource takes: as Allow with a 405, to a preflight with its 204.
    std::string_view allow;
    std::string_view preflight;
    // A HEAD: the length of `body` is told, the body is not sent.
    bool headOnly = false;
    // The connection ends after it, whatever the request asked.
    bool close = false;
    // One of the page's files: sent with the fields that keep a browser from running anything
    // but the page's own script.
    bool page = false;
};

}  // namespace service
