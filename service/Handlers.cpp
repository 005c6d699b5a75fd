/*
 * Turns a request's header into a whole Response. handle checks the body's framing, the request
 * line, Host and Content-Length before it looks at the path, then splits the target and picks a
 * branch by path and method. A POST to /lookup leaves early with an AnswerStream instead of a
 * body; the other branches share the last steps, which mark a HEAD and close after an unread body.
 * Errors are built by errorResponse, and closingError adds the end of the connection. The refuse
 * functions serve requests that could not be parsed, for which handle has no header to judge.
 */
#include "Handlers.h"

#include <utility>

#include "Json.h"
#include "Limits.h"
#include "Page.h"
#include "Requests.h"
#include "Sizes.h"

namespace service {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view kJson = "application/json";

const std::string& requestLineMessage() {
    static const std::string message =
        "the request line is longer than " + text::sizeInWords(kRequestLineLimit);
    return message;
}

// The results view string literals, so a Response can hold them without owning a copy. OPTIONS is
// listed only with CORS on, as handle answers it with 405 otherwise.
std::string_view allowedMethods(bool lookup, bool cors) {
    if (lookup) {
        return cors ? "GET, HEAD, POST, OPTIONS" : "GET, HEAD, POST";
    }
    return cors ? "GET, HEAD, OPTIONS" : "GET, HEAD";
}

// A target may name the server too ("http://host/lookup").
std::string_view originForm(std::string_view target) {
    if (const std::size_t scheme = target.find("://");
        !target.starts_with('/') && scheme != std::string_view::npos) {
        const std::size_t path = target.find('/', scheme + 3);
        return path == std::string_view::npos ? "/" : target.substr(path);
    }
    return target;
}

constexpr std::string_view kAllFromFiles =
    "all=1 answers from registry files: the built-in directory reads one number a text";

// What /health says, and where the page is when it is served.
std::string healthBody(const std::string& health, bool page) {
    // The last two characters, "}" and the line break, are cut off and written again after the new
    // member: {"a":1} becomes {"a":1,"page":"/"}. A text that ends otherwise is passed on
    // unchanged.
    if (!page || !health.ends_with("}\n")) {
        return health;
    }
    return health.substr(0, health.size() - 2) + R"(,"page":"/"})" + "\n";
}

// Errors here leave the connection open; handle still closes it when the request came with a body.
Response lookUpOne(std::string_view query, Readers& readers, std::string storage) {
    const Result<std::string> text = numberParameter(query);
    if (!text) {
        return errorResponse(http::status::bad_request, text.status().message());
    }
    const Result<bool> all = allParameter(query);
    if (!all) {
        return errorResponse(http::status::bad_request, all.status().message());
    }
    if (*all && readers.source()->isBuiltIn()) {
        return errorResponse(http::status::bad_request, kAllFromFiles);
    }
    // Moving the string in and clearing it keeps its capacity, so the answer can be written
    // without a new allocation.
    Response response{.status = http::status::ok, .contentType = kJson, .body = std::move(storage)};
    response.body.clear();
    Answerer& answerer = readers.answerer(Format::Jsonl);
    if (!*all) {
        answerer.answerTo(*text, response.body);
        return response;
    }
    // The JSON lines of every answer, as one array.
    answerer.allAnswersTo(*text, 1, response.body);
    // Two lines {a} and {b} become "{a},{b},"; the last comma then turns into "]" and "[" goes in
    // front, giving [{a},{b}]. This needs at least one line in the body, since back() has no
    // meaning on an empty string.
    for (char& c : response.body) {
        if (c == '\n') {
            c = ',';  // JSON strings hold no raw line break
        }
    }
    response.body.back() = ']';
    response.body.insert(response.body.begin(), '[');
    response.body.push_back('\n');
    return response;
}

// The refusals close the connection because the POST's body has not been read, and its bytes would
// otherwise be taken for the next request.
Response answerLines(const http::request_header<>& request, std::string_view query,
                     Readers& readers) {
    const Result<bool> all = allParameter(query);
    if (!all) {
        return closingError(http::status::bad_request, all.status().message());
    }
    if (*all && readers.source()->isBuiltIn()) {
        return closingError(http::status::bad_request, kAllFromFiles);
    }
    // Two layers: the Result fails when the parameter cannot be read, while the optional inside it
    // is empty when no column was asked for, which selects plain lines below.
    const Result<std::optional<std::string>> column = queryParameter(query, "column");
    if (!column) {
        return closingError(http::status::bad_request, column.status().message());
    }
    const auto accept = request.find(http::field::accept);
    const std::string_view accepted =
        accept == request.end() ? std::string_view() : std::string_view(accept->value());
    if (*column) {
        if (*all) {
            return closingError(http::status::bad_request,
                                "column answers the last number of each row: not with all=1");
        }
        if (column->value().empty()) {
            return closingError(http::status::bad_request,
                                "the column parameter is a column's place (from 1) or its name");
        }
        if (!acceptsCsv(accepted)) {
            return closingError(http::status::not_acceptable,
                                "a table's rows with their answers come as text/csv");
        }
        // The header is settled here, but the answers are left to the stream, which takes over the
        // column's name by move.
        return {.status = http::status::ok,
                .contentType = contentType(Format::Csv),
                .answers = std::make_unique<AnswerStream>(readers, Format::Csv, Numbers::Last,
                                                          TableRows(std::move(**column)))};
    }
    const std::optional<Format> format = acceptedFormat(accepted);
    if (!format) {
        return closingError(http::status::not_acceptable,
                            "answers come as application/x-ndjson, text/csv or "
                            "text/tab-separated-values");
    }
    return {.status = http::status::ok,
            .contentType = contentType(*format),
            .answers = std::make_unique<AnswerStream>(readers, *format,
                                                      *all ? Numbers::All : Numbers::Last)};
}

}  // namespace

Response handle(const http::request_header<>& request, BodyFraming body,
                const ServerOptions& options, Readers& readers, std::string storage) {
    // A body whose end only a coding we do not speak would tell cannot be read, nor anything
    // after it.
    if (const auto coding = request.find(http::field::transfer_encoding); coding != request.end()) {
        // The header names a coding, yet the parser did not find the body chunked, so nothing
        // marks where it ends.
        if (!body.chunked) {
            return closingError(http::status::bad_request, "a body whose length cannot be told");
        }
        // "gzip, chunked" gets here: its end can be found, but the pieces would still be
        // compressed.
        if (!equalsNoCase(coding->value(), "chunked")) {
            return closingError(http::status::not_implemented,
                                "only the chunked transfer coding is understood");
        }
    }
    if (requestLineTooLong(request.method_string(), request.target())) {
        return closingError(http::status::uri_too_long, requestLineMessage());
    }
    // Which host is meant must be beyond doubt, or a proxy in front might have meant another.
    if (const std::size_t hosts = request.count(http::field::host); hosts > 1) {
        return closingError(http::status::bad_request, "the request has more than one Host field");
    } else if (hosts == 0 && request.version() >= 11) {
        return closingError(http::status::bad_request, "an HTTP/1.1 request needs a Host field");
    } else if (hosts == 1 && !validHost(request[http::field::host])) {
        return closingError(http::status::bad_request, "the Host field is not host[:port]");
    }
    // The library takes equal lengths, and a list of them, as one; a front end may not.
    if (const auto length = request.find(http::field::content_length);
        length != request.end() && (request.count(http::field::content_length) > 1 ||
                                    length->value().find(',') != std::string_view::npos)) {
        return closingError(http::status::bad_request,
                            "the request has more than one Content-Length");
    }
    const std::string_view target = originForm(request.target());
    // For "/lookup?all=1" the mark is 7, the path "/lookup" and the query "all=1". Without a mark,
    // substr up to npos keeps the whole target as the path.
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    const http::verb method = request.method();
    const bool lookup = path == "/lookup";
    // Returns before the closing rule at the end, which is for bodies left unread; this one is
    // still to be read for its lines.
    if (lookup && method == http::verb::post) {
        return answerLines(request, query, readers);
    }

    const bool cors = !options.allowOrigin.empty();
    const bool health = path == "/health";
    const bool page = options.page && !lookup && !health && isPagePath(path);
    Response response;
    // The order decides the status: an unknown path is 404 whatever the method, even for a
    // preflight, and OPTIONS without CORS falls through to 405. Past the method check just GET and
    // HEAD remain, so the branches below need not ask again.
    if (!lookup && !health && !page) {
        response = errorResponse(
            http::status::not_found,
            options.page ? "no such resource: the page /, /lookup and /health are served"
                         : "no such resource: /lookup and /health are served");
    } else if (method == http::verb::options && cors) {
        response = {.status = http::status::no_content, .preflight = allowedMethods(lookup, cors)};
    } else if (method != http::verb::get && method != http::verb::head) {
        response =
            errorResponse(http::status::method_not_allowed, "this method is not allowed here");
        response.allow = allowedMethods(lookup, cors);
    } else if (page) {
        response = pageResponse(path, query, readers);
    } else if (!lookup) {
        response = {.status = http::status::ok,
                    .contentType = kJson,
                    .body = healthBody(readers.source()->health(), options.page)};
    } else {
        response = lookUpOne(query, readers, std::move(storage));
    }
    // A HEAD goes through the same branch as a GET and gets the same body, with this flag to tell
    // them apart.
    response.headOnly = method == http::verb::head;
    // Any body but a POST's is not read: the connection ends after the response.
    response.close = response.close || body.present;
    return response;
}

Response refuseUnreadable(const boost::beast::error_code& ec, bool requestLineTooLong,
                          std::uint64_t maxBody) {
    // The parser reports one error for the request line and the fields together, so the caller's
    // flag picks between 414 and 431.
    if (ec == http::error::header_limit) {
        if (requestLineTooLong) {
            return closingError(http::status::uri_too_long, requestLineMessage());
        }
        return closingError(http::status::request_header_fields_too_large,
                            "the request header is longer than " + text::sizeInWords(kHeaderLimit));
    }
    if (ec == http::error::body_limit) {
        return closingError(http::status::payload_too_large,
                            "the body is larger than " + std::to_string(maxBody) + " bytes");
    }
    return closingError(http::status::bad_request, "malformed request: " + ec.message());
}

Response refuseChunkFraming(std::string_view unparsed) {
    if (unparsed.starts_with("\r\n")) {
        unparsed.remove_prefix(2);  // the end of the chunk before
    }
    // A last chunk is told by a size of zeros whose line has ended: "0" and a line break, then
    // fields, means the trailer was too long. With no line break, as in "0;ext=...", the size line
    // itself ran over, and so it did for a size like "1A".
    const std::size_t eol = unparsed.find('\n');
    const std::string_view size = unparsed.substr(0, unparsed.find_first_of(";\r\n\t "));
    if (eol != std::string_view::npos && !size.empty() &&
        size.find_first_not_of('0') == std::string_view::npos) {
        return closingError(http::status::request_header_fields_too_large,
                            "the trailer fields are longer than " + text::sizeInWords(kReadAhead));
    }
    return closingError(http::status::bad_request,
                        "a chunk's size line is longer than " + text::sizeInWords(kReadAhead));
}

Response errorResponse(http::status status, std::string_view message) {
    Response response{.status = status, .contentType = kJson, .body = R"({"error":)"};
    // The message is copied and escaped into the body, so callers may pass a temporary string.
    appendJsonString(message, response.body);
    response.body += "}\n";
    return response;
}

Response closingError(http::status status, std::string_view message) {
    Response response = errorResponse(status, message);
    response.close = true;
    return response;
}

bool requestLineTooLong(std::string_view method, std::string_view target) {
    // The fixed parts come to 10, so method and target may have 8182 bytes together: a GET leaves
    // 8179 for its target.
    return method.size() + target.size() + kRequestLineFixedParts > kRequestLineLimit;
}

bool requestLineUnended(std::string_view received) {
    // Also true for a short piece whose line has simply not ended yet, so by itself it does not
    // mean the line is too long.
    return received.substr(0, kRequestLineLimit).find('\n') == std::string_view::npos;
}

// An HTTP/1.0 client's Expect is ignored, as that version has no interim responses.
bool waitsForContinue(const http::request_header<>& request) {
    const auto expect = request.find(http::field::expect);
    return expect != request.end() && equalsNoCase(expect->value(), "100-continue") &&
           request.version() >= 11;
}

}  // namespace service
