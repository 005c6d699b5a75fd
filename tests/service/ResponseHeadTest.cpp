/*
 * Holds the bytes that service::writeHead produces against heads spelled out in full, and the text
 * of service::httpDate against known moments. Each table row pairs the fields of a head with its
 * exact expected bytes, so header order, line ends and the closing blank line all count. One fixed
 * date runs through the whole table and comes back in the date test, which ties it to its count of
 * seconds.
 */
#include "ResponseHead.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using service::BodyEnd;
using service::ResponseHead;
namespace http = boost::beast::http;

// Every head below carries this date. The expected bytes repeat it in full instead of using the
// constant, so a change here has to be made in each of them too.
constexpr std::string_view kDate = "Wed, 16 Dec 2026 11:00:00 GMT";

TEST(ResponseHead, WritesEveryHeadTheServiceSends) {
    struct Case {
        std::string_view name;
        ResponseHead head;
        std::string_view bytes;
    };
    // Leaves version, status, keepAlive and end at their defaults; the expected bytes show these
    // to mean HTTP/1.1, 200 OK, no Connection line and a Content-Length.
    const ResponseHead answer{.date = kDate, .contentType = "application/json", .length = 310};
    // A Connection line appears only where the head departs from its version's default: 1.1 writes
    // "close" when not kept alive, 1.0 writes "keep-alive" when it is, and the other two pairs
    // write nothing. The body's end decides the last header: a length gives Content-Length,
    // Chunked gives Transfer-Encoding, while None and UntilClose give neither. The three security
    // headers come with page = true.
    const Case cases[] = {
        {"the page",
         {.date = kDate, .contentType = "text/html; charset=utf-8", .page = true, .length = 9},
         "HTTP/1.1 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'; "
         "form-action 'self'; base-uri 'none'\r\n"
         "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
         "Content-Length: 9\r\n\r\n"},
        {"an answer", answer,
         "HTTP/1.1 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nContent-Length: 310\r\n\r\n"},
        {"the last answer on a connection",
         {.date = kDate, .contentType = "application/json", .keepAlive = false, .length = 5},
         "HTTP/1.1 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nConnection: close\r\nContent-Length: 5\r\n\r\n"},
        {"HTTP/1.0, kept alive",
         {.version = 10, .date = kDate, .contentType = "application/json", .length = 5},
         "HTTP/1.0 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nConnection: keep-alive\r\nContent-Length: 5\r\n\r\n"},
        {"HTTP/1.0, closed",
         {.version = 10,
          .date = kDate,
          .contentType = "application/json",
          .keepAlive = false,
          .length = 5},
         "HTTP/1.0 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nContent-Length: 5\r\n\r\n"},
        {"a refusal with CORS",
         {.status = http::status::request_header_fields_too_large,
          .date = kDate,
          .contentType = "application/json",
          .allowOrigin = "https://sotoskop.example",
          .keepAlive = false,
          .length = 60},
         "HTTP/1.1 431 Request Header Fields Too Large\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nAccess-Control-Allow-Origin: "
         "https://sotoskop.example\r\n"
         "Connection: close\r\nContent-Length: 60\r\n\r\n"},
        {"a method not allowed",
         {.status = http::status::method_not_allowed,
          .date = kDate,
          .contentType = "application/json",
          .allow = "GET, HEAD",
          .length = 44},
         "HTTP/1.1 405 Method Not Allowed\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/json\r\nAllow: GET, HEAD\r\nContent-Length: 44\r\n\r\n"},
        {"a preflight",
         {.status = http::status::no_content,
          .date = kDate,
          .allowOrigin = "https://sotoskop.example",
          .preflight = "GET, HEAD, POST, OPTIONS",
          .end = BodyEnd::None},
         "HTTP/1.1 204 No Content\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Access-Control-Allow-Origin: https://sotoskop.example\r\n"
         "Access-Control-Allow-Methods: GET, HEAD, POST, OPTIONS\r\n"
         "Access-Control-Allow-Headers: Content-Type, Accept\r\n"
         "Access-Control-Max-Age: 600\r\n\r\n"},
        {"streamed answers",
         {.date = kDate, .contentType = "text/csv; charset=utf-8", .end = BodyEnd::Chunked},
         "HTTP/1.1 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: text/csv; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"streamed answers to HTTP/1.0",
         {.version = 10,
          .date = kDate,
          .contentType = "application/x-ndjson",
          .keepAlive = false,
          .end = BodyEnd::UntilClose},
         "HTTP/1.0 200 OK\r\nDate: Wed, 16 Dec 2026 11:00:00 GMT\r\n"
         "Content-Type: application/x-ndjson\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // The string starts non-empty to show that writeHead appends: clearing or overwriting it
        // would lose "kept" and fail every case.
        std::string out = "kept";
        service::writeHead(c.head, out);
        // EXPECT lets the loop go on after a mismatch, and the name tells which row failed.
        EXPECT_EQ(out, "kept" + std::string(c.bytes)) << c.name;
    }
}

TEST(ResponseHead, DatesInTheFormHttpPrefers) {
    EXPECT_EQ(service::httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // The last second of a leap day: one more second would be 1 March, so an error in the leap
    // rule or in rounding shows here.
    EXPECT_EQ(service::httpDate(1709251199), "Thu, 29 Feb 2024 23:59:59 GMT");
    // 1797418800 is 20803 whole days and 39600 seconds, which gives 11:00:00 on 16 December 2026.
    EXPECT_EQ(service::httpDate(1797418800), kDate);
}

}  // namespace
