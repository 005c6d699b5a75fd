/*
 * Produces the text that goes ahead of a response's body, along with the value of its Date field.
 * `writeHead` appends to `out` without clearing it and takes the date ready-made from `head`.
 * `httpDateNow` supplies such a date and calls `httpDate` again when the second has changed, with
 * a cache for each thread that needs no lock.
 */
#include "ResponseHead.h"

#include <cstdio>

namespace service {

namespace http = boost::beast::http;

// Values are written as they stand, so none may hold a CR or LF, which would end its field early.
void writeHead(const ResponseHead& head, std::string& out) {
    const bool http11 = head.version >= 11;
    out.append(http11 ? "HTTP/1.1 " : "HTTP/1.0 ");
    out.append(std::to_string(static_cast<unsigned>(head.status))).append(" ");
    const boost::beast::string_view reason = http::obsolete_reason(head.status);
    out.append(reason.data(), reason.size()).append("\r\nDate: ");
    out.append(head.date).append("\r\n");
    if (!head.contentType.empty()) {
        out.append("Content-Type: ").append(head.contentType).append("\r\n");
    }
    if (!head.allowOrigin.empty()) {
        out.append("Access-Control-Allow-Origin: ").append(head.allowOrigin).append("\r\n");
    }
    // HTTP/1.1 keeps a connection open by default and HTTP/1.0 closes it, so the field is written
    // just where the response departs from that.
    if (!head.keepAlive && http11) {
        out.append("Connection: close\r\n");
    } else if (head.keepAlive && !http11) {
        out.append("Connection: keep-alive\r\n");
    }
    if (!head.allow.empty()) {
        out.append("Allow: ").append(head.allow).append("\r\n");
    }
    if (!head.preflight.empty()) {
        out.append("Access-Control-Allow-Methods: ").append(head.preflight).append("\r\n");
        out.append("Access-Control-Allow-Headers: Content-Type, Accept\r\n");
        out.append("Access-Control-Max-Age: 600\r\n");
    }
    if (head.page) {
        // Nothing inline and nothing from elsewhere runs; no other site frames the page; a
        // number in the page's address goes to no other site as a referrer.
        out.append(
            "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'; "
            "form-action 'self'; base-uri 'none'\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Referrer-Policy: no-referrer\r\n");
    }
    switch (head.end) {
        case BodyEnd::Length:
            // A HEAD response tells the length of the body a GET would get.
            out.append("Content-Length: ").append(std::to_string(head.length)).append("\r\n");
            break;
        case BodyEnd::Chunked:
            out.append("Transfer-Encoding: chunked\r\n");
            break;
        // Neither field is written: the close of the connection marks the end of the body, or
        // there is no body to measure.
        case BodyEnd::UntilClose:
        case BodyEnd::None:
            break;
    }
    out.append("\r\n");
}

// The tables stand in for `strftime`, whose day and month names follow the locale. Time 0 gives
// "Thu, 01 Jan 1970 00:00:00 GMT": 29 characters, which fit the buffer with their null.
std::string httpDate(std::time_t time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    gmtime_r(&time, &tm);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(text, static_cast<std::size_t>(n));
}

// The view points into this thread's string, which a later call on the same thread may rewrite, so
// copy it to keep it longer.
std::string_view httpDateNow() {
    thread_local std::time_t last = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != last) {
        text = httpDate(now);
        last = now;
    }
    return text;
}

}  // namespace service
