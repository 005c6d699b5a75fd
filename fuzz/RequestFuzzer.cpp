// A request as it comes off the wire: the HTTP library reads it, then what the service reads
// out of it itself (the query, the Accept header, the body's lines) never fails to finish, a
// number it accepts is UTF-8 without a line break or an encoded character left in, and the
// body's lines come out the same however the body is cut into pieces. The handlers answer
// every request the library reads: an error says why in JSON (the page's, in the page), only
// a HEAD leaves its body out, only POST /lookup streams, with one answer a line; the head
// written for the response reads back as the same status and length.
#include <algorithm>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BuiltinLists.h"
#include "DirectoryAnswers.h"
#include "FuzzCheck.h"
#include "Handlers.h"
#include "Limits.h"
#include "Requests.h"
#include "ResponseHead.h"
#include "Tables.h"

namespace http = boost::beast::http;

namespace {

std::vector<std::string> linesOf(std::string_view body, std::size_t piece) {
    service::LineSplitter splitter;
    std::vector<std::string> lines;
    const auto add = [&](std::string_view line) { lines.emplace_back(line); };
    for (std::size_t at = 0; at < body.size(); at += piece) {
        splitter.feed(body.substr(at, piece), add);
    }
    splitter.finish(add);
    return lines;
}

service::Readers& builtInReaders() {
    static const service::CurrentSource current(
        service::Source::builtIn(std::make_shared<const DirectoryAnswers>(
            directory::Tables::loaded(directory::builtinLists()))));
    static service::Readers readers(current);
    return readers;
}

void checkHead(const service::Response& response) {
    // As the connection tells the end of a whole body or of streamed answers.
    const service::BodyEnd end = response.answers ? service::BodyEnd::Chunked
                                 : response.status == http::status::no_content
                                     ? service::BodyEnd::None
                                     : service::BodyEnd::Length;
    std::string head;
    service::writeHead({.status = response.status,
                        .date = service::httpDateNow(),
                        .contentType = response.contentType,
                        .allow = response.allow,
                        .preflight = response.preflight,
                        .end = end,
                        .length = response.body.size()},
                       head);
    http::response_parser<http::empty_body> parser;
    parser.skip(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(head), ec);
    require(parser.is_header_done() && parser.get().result() == response.status,
            "the head reads back as its status");
    require(response.answers ? parser.chunked() : parser.content_length() == response.body.size(),
            "the head reads back as its length");
}

void checkResponse(const http::request<http::string_body>& request,
                   const service::Response& response) {
    const auto status = static_cast<unsigned>(response.status);
    require(status >= 200 && status <= 599, "a response has a final status");
    if (status >= 400 && response.page) {
        // A browser that asked for the page gets the page, with why in it.
        require(response.body.find("<p class=\"message\">") != std::string::npos,
                "an error of the page says why in the page");
    } else if (status >= 400) {
        require(response.body.starts_with(R"({"error":")") && response.body.size() > 13 &&
                    response.body.ends_with("\"}\n"),
                "an error says why in JSON");
    }
    require(!response.headOnly || request.method() == http::verb::head,
            "only a HEAD leaves its body out");
    require(!response.answers || request.method() == http::verb::post,
            "only a POST streams answers");
    checkHead(response);
}

// What the connection reads before the library: the header section's end and a folded line are
// found alike however much of the request has come, and a Host taken names nothing more.
void checkHeaderScan(std::string_view received) {
    const service::HeaderSection whole = service::scanHeaderSection(received);
    for (const std::size_t cut : {received.size() / 3, received.size() / 2, received.size() - 1}) {
        const service::HeaderSection part = service::scanHeaderSection(received.substr(0, cut));
        require(part == service::HeaderSection::Open || part == whole,
                "more of the request never changes what its start showed");
    }
}

void checkHost(std::string_view host) {
    if (service::validHost(host)) {
        require(!host.empty() && host.find_first_of(" \t/?#@\\\"<>{}|^`") == std::string_view::npos,
                "a host taken holds no blank, path, query, user or quote");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    if (size > 0) {
        checkHeaderScan(raw);
    }
    checkHost(raw.substr(0, raw.find('\n')));
    http::request_parser<http::string_body> parser;
    parser.header_limit(service::kHeaderLimit);
    parser.body_limit(1 << 20);
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (!parser.is_header_done()) {
        return 0;
    }
    const auto& request = parser.get();
    const std::string_view target(request.target().data(), request.target().size());
    const std::size_t mark = target.find('?');
    const Result<std::string> number =
        service::numberParameter(mark == std::string_view::npos ? "" : target.substr(mark + 1));
    if (number.ok()) {
        require(validUtf8(*number), "an accepted number is UTF-8");
        require(number->size() <= target.size(), "decoding never lengthens the text");
    } else {
        require(!number.status().message().empty(), "a refusal says why");
    }
    if (const auto accept = request.find(http::field::accept); accept != request.end()) {
        (void)service::acceptedFormat(
            std::string_view(accept->value().data(), accept->value().size()));
    }
    const std::string_view body = request.body();
    const std::vector<std::string> whole = linesOf(body, body.size() + 1);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        require(linesOf(body, piece) == whole, "pieces do not change the lines");
    }
    for (const std::string& line : whole) {
        require(line.find('\n') == std::string::npos, "a line holds no line break");
    }
    // A bound on the line refuses exactly the bodies with a longer line, wherever they break.
    const std::size_t longest = size % 16;
    const bool fits = std::all_of(whole.begin(), whole.end(),
                                  [&](const std::string& line) { return line.size() <= longest; });
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, body.size() + 1}) {
        service::LineSplitter splitter(longest);
        std::vector<std::string> lines;
        const auto add = [&](std::string_view line) { lines.emplace_back(line); };
        bool fed = true;
        for (std::size_t at = 0; fed && at < body.size(); at += piece) {
            fed = splitter.feed(body.substr(at, piece), add);
        }
        fed = fed && splitter.finish(add);
        require(fed == fits, "a bound refuses only a longer line");
        require(!fits || lines == whole, "a bound within the lines changes none");
    }

    service::Response response =
        service::handle(request, service::framingOf(parser), {}, builtInReaders());
    checkResponse(request, response);
    if (response.answers && parser.is_done()) {
        service::AnswerStream& answers = *response.answers;
        const std::size_t header = answers.answers().size();
        if (answers.feed(body, true).ok()) {
            const std::string_view made = std::string_view(answers.answers()).substr(header);
            require(static_cast<std::size_t>(std::count(made.begin(), made.end(), '\n')) ==
                        whole.size(),
                    "one answer a line");
        }
    }
    return 0;
}
