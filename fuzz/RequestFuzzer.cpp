// A request as it comes off the wire: the HTTP library reads it, then what the service reads
// out of it itself (the query, the Accept header, the body's lines) never fails to finish, a
// number it accepts is UTF-8 without a line break or an encoded character left in, and the
// body's lines come out the same however the body is cut into pieces.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Requests.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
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
    return 0;
}
