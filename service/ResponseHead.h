#pragma once

#include <boost/beast/http/message.hpp>
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace service {

// How a response tells where its body ends.
enum class BodyEnd {
    Length,      // Content-Length, the body whole
    Chunked,     // answers that are made while the request's body still comes in
    UntilClose,  // the same for HTTP/1.0, which knows no chunks
    None,        // a preflight's 204: neither body nor length
};

// Everything the head of a response says. Every head the service sends is written from one of
// these by writeHead, so the fields and their order are in one place and tested byte for byte.
// Written by hand: through the HTTP library's own serializer, a GET /lookup took some 70% more
// instructions.
struct ResponseHead {
    // The request's HTTP version: 10 or 11.
    unsigned version = 11;
    boost::beast::http::status status = boost::beast::http::status::ok;
    // As httpDate() writes it.
    std::string_view date;
    // Each left empty is not sent.
    std::string_view contentType;
    std::string_view allowOrigin;
    // Whether the connection outlives this response: HTTP/1.1 says so when it does not,
    // HTTP/1.0 when it does.
    bool keepAlive = true;
    // The Allow field of a 405.
    std::string_view allow;
    // The methods a preflight's 204 allows, with the fields that go with them.
    std::string_view preflight;
    // The fields of the page's files: its content security policy and nosniff.
    bool page = false;
    BodyEnd end = BodyEnd::Length;
    // With BodyEnd::Length.
    std::size_t length = 0;
};

// Appends the status line, the fields and the empty line that ends them.
void writeHead(const ResponseHead& head, std::string& out);

// The Date field of an instant: "Wed, 16 Dec 2026 11:00:00 GMT".
std::string httpDate(std::time_t time);
// The same for now, made at most once a second per thread.
std::string_view httpDateNow();

// What a client that sent "Expect: 100-continue" waits for before it sends the body.
inline constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace service
