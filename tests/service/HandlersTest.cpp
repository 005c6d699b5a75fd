#include "Handlers.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "AnswerStream.h"
#include "CurrentSource.h"
#include "Limits.h"
#include "Source.h"

namespace {

namespace http = boost::beast::http;
using service::Response;

// Answers "NAME:TEXT", so an answer tells which source made it; the CSV header is "header".
class NamedAnswers : public AnswerSource {
  public:
    explicit NamedAnswers(std::string name) : m_name(std::move(name)) {}

    std::unique_ptr<Answerer> answerer(Format format) const override {
        // The reader gets its own copy of the name, so it goes on answering with that name after
        // another source has taken this one's place.
        return std::make_unique<Reader>(m_name, format);
    }
    // An arbitrary count that /health must report: the chunked GET case looks for "rows":7.
    std::size_t rows() const override { return 7; }
    std::span<const std::string_view> columns() const override { return {}; }

  private:
    class Reader : public Answerer {
      public:
        Reader(std::string name, Format format) : m_name(std::move(name)), m_format(format) {}
        // JSON Lines has no header line, so a JSONL stream begins with its first answer. The
        // format is fixed when the reader is made, not passed with each call.
        void header(std::string& out) const override {
            if (m_format == Format::Csv) {
                out += "header\n";
            }
        }
        // Appends and never clears out, since a stream gathers the answers to many lines in one
        // string. The text "91" from source "A" adds "A:91" and a line end.
        void answerTo(std::string_view text, std::string& out) override {
            out.append(m_name).append(":").append(text).append("\n");
        }
        // A default-made Answer, which the page shows as an incorrect number; the page cases with
        // number=abc rely on it.
        Answer answer(std::string_view) override { return {}; }
        std::span<const Answer> answers(std::string_view) override { return {}; }
        void allAnswersTo(std::string_view text, std::size_t line, std::string& out) override {
            out.append(m_name).append(":").append(text).append(":").append(std::to_string(line));
            out.append("\n");
        }
        void headerWithLine(std::string& out) const override { header(out); }

      private:
        std::string m_name;
        Format m_format;
    };

    std::string m_name;
};

std::shared_ptr<const service::Source> named(std::string name) {
    // The name ends up in two places: inside the answers, and nowhere in /health, which calls a
    // source made this way "built-in" whatever its name.
    return service::Source::builtIn(std::make_shared<NamedAnswers>(std::move(name)));
}

// A thread's view of a service that answers from source "A" until replace().
struct Service {
    // Tests change these between requests. respond() passes them to handle() anew, so a change
    // holds from the next request on.
    service::ServerOptions options;
    // Must stay declared before readers, which is built from it: members are made in the order of
    // their declaration and destroyed in reverse.
    service::CurrentSource current{named("A")};
    service::Readers readers{current};

    // The response to a request's header, read by the HTTP library as the server reads it.
    Response respond(std::string_view raw) {
        // A new parser for each request, because one parser reads a single message. Its body type
        // is empty: the header alone decides the response.
        http::request_parser<http::empty_body> parser;
        // Has to be set before put(). The cases with a request line of 8 KiB and a byte more must
        // still be read to the end of their header, so that handle() and not the parser judges
        // them.
        parser.header_limit(service::kHeaderLimit);
        boost::beast::error_code ec;
        parser.put(boost::asio::buffer(raw.data(), raw.size()), ec);
        // The test is whether the header is complete, not whether ec is clear; ec only explains a
        // failure. Long requests are cut to 40 bytes in the message.
        EXPECT_TRUE(parser.is_header_done()) << raw.substr(0, 40) << ": " << ec.message();
        return service::handle(parser.get(), service::framingOf(parser), options, readers);
    }
};

// Each field in fields must bring its own line end, because the last line end added here closes
// the header. header("GET", "/health") gives the request line, "Host: x" and an empty line.
// Requests without Host or in HTTP/1.0 have to be written out by hand.
std::string header(std::string_view method, std::string_view target, std::string_view fields = "") {
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n" +
           std::string(fields) + "\r\n";
}

TEST(Handlers, RouteAndRefuse) {
    struct Case {
        std::string_view name;
        // Owns its text: header() returns a temporary string, and a view of it would dangle once
        // the table is built.
        std::string request;
        http::status status;
        // The whole body of an answer; a part of the message of an error.
        std::string_view body;
        // Rows that leave out the last two members expect a connection that stays open and no list
        // of allowed methods.
        bool close = false;
        std::string_view allow = {};
    };
    // The 21 is the length of "/lookup?number=1&pad=", so the target has 8179 bytes. With "GET "
    // before it and " HTTP/1.1" after it the request line has 4 + 8179 + 9 = 8192 bytes, exactly 8
    // KiB, not counting its line end. One more x tips it over.
    const std::string lineAtTheLimit = "/lookup?number=1&pad=" + std::string(8179 - 21, 'x');
    // The two gzip rows differ in whether the body's end can be found. With gzip alone it cannot,
    // so the request is malformed (400); with chunked as the last coding it can, but the service
    // does not decode the other coding (501). The row for HTTP/1.0 passes without Host because
    // that version does not require it.
    const Case cases[] = {
        {"a lookup", header("GET", "/lookup?number=9161234567"), http::status::ok,
         "A:9161234567\n"},
        {"a target that names the server", header("GET", "http://x:8077/lookup?number=1"),
         http::status::ok, "A:1\n"},
        {"health", header("GET", "/health"), http::status::ok, R"("source":"built-in")"},
        {"no number", header("GET", "/lookup"), http::status::bad_request, "missing"},
        {"bad escape", header("GET", "/lookup?number=%zz"), http::status::bad_request, "percent"},
        {"another path", header("GET", "/lookup/more?number=1"), http::status::not_found,
         "no such resource"},
        {"DELETE /lookup", header("DELETE", "/lookup"), http::status::method_not_allowed,
         "not allowed", false, "GET, HEAD, POST"},
        {"OPTIONS without CORS", header("OPTIONS", "/health"), http::status::method_not_allowed,
         "not allowed", false, "GET, HEAD"},
        // A body the service does not read leaves the connection unusable.
        {"POST /health", header("POST", "/health", "Content-Length: 2\r\n"),
         http::status::method_not_allowed, "not allowed", true, "GET, HEAD"},
        {"GET with a chunked body", header("GET", "/health", "Transfer-Encoding: chunked\r\n"),
         http::status::ok, R"("rows":7)", true},
        {"a coding that hides the end", header("POST", "/lookup", "Transfer-Encoding: gzip\r\n"),
         http::status::bad_request, "cannot be told", true},
        {"a coding besides chunked",
         header("POST", "/lookup", "Transfer-Encoding: gzip, chunked\r\n"),
         http::status::not_implemented, "only the chunked", true},
        {"a format nobody offers", header("POST", "/lookup", "Accept: image/png\r\n"),
         http::status::not_acceptable, "text/csv", true},
        {"request line at 8 KiB", header("GET", lineAtTheLimit), http::status::ok, "A:1\n"},
        {"request line a byte over", header("GET", lineAtTheLimit + "x"),
         http::status::uri_too_long, "the request line is longer than 8 KiB", true},
        {"no Host", "GET /health HTTP/1.1\r\n\r\n", http::status::bad_request, "Host", true},
        {"two Host fields", header("GET", "/health", "Host: y\r\n"), http::status::bad_request,
         "Host", true},
        {"HTTP/1.0 without Host", "GET /lookup?number=1 HTTP/1.0\r\n\r\n", http::status::ok,
         "A:1\n"},
    };
    Service service;
    for (const Case& c : cases) {
        const Response got = service.respond(c.request);
        EXPECT_EQ(got.status, c.status) << c.name << ": " << got.body;
        // An expected body that ends with a line end is a complete answer and must match exactly.
        // The /health rows expect 200 too, but name just a part of the JSON, so they are searched
        // for, as error messages are.
        if (c.status == http::status::ok && c.body.ends_with('\n')) {
            EXPECT_EQ(got.body, c.body) << c.name;
        } else {
            EXPECT_NE(got.body.find(c.body), std::string::npos) << c.name << ": " << got.body;
        }
        // Holds for answers and errors alike: a GET lookup is a single JSON document, unlike the
        // stream that a POST gets.
        EXPECT_EQ(got.contentType, "application/json") << c.name;
        EXPECT_EQ(got.close, c.close) << c.name;
        EXPECT_EQ(got.allow, c.allow) << c.name;
        EXPECT_FALSE(got.headOnly) << c.name;
        // No row here reaches a stream: the POST rows are refused before one is made.
        EXPECT_FALSE(got.answers) << c.name;
    }
}

TEST(Handlers, HeadTellsTheLengthOfWhatGetWouldSend) {
    Service service;
    // The last target is an error, whose body must have the same length for both methods as well.
    for (const std::string_view target : {"/lookup?number=916", "/health", "/nowhere"}) {
        const Response get = service.respond(header("GET", target));
        const Response head = service.respond(header("HEAD", target));
        // The body is still filled in for HEAD, so that its length can be told; headOnly is what
        // marks it as not to be sent.
        EXPECT_TRUE(head.headOnly) << target;
        EXPECT_EQ(head.status, get.status) << target;
        EXPECT_EQ(head.body, get.body) << target;
    }
}

TEST(Handlers, AnswerPreflightsOnlyWithCors) {
    Service service;
    // Setting an origin is what turns CORS on. The same OPTIONS request to /health gets 405 in
    // RouteAndRefuse, where no origin is set.
    service.options.allowOrigin = "https://sotoskop.example";
    struct Case {
        std::string_view method;
        std::string_view target;
        http::status status;
        std::string_view allow;
        std::string_view preflight;
    };
    // At most one of the two lists is filled: preflight when OPTIONS is answered, allow when a
    // method is refused. With CORS on, the refusal's list names OPTIONS too. A path that does not
    // exist is 404 before its method matters.
    const Case cases[] = {
        {"OPTIONS", "/lookup", http::status::no_content, "", "GET, HEAD, POST, OPTIONS"},
        {"OPTIONS", "/health", http::status::no_content, "", "GET, HEAD, OPTIONS"},
        {"DELETE", "/health", http::status::method_not_allowed, "GET, HEAD, OPTIONS", ""},
        {"OPTIONS", "/nowhere", http::status::not_found, "", ""},
    };
    for (const Case& c : cases) {
        const Response got = service.respond(header(c.method, c.target));
        EXPECT_EQ(got.status, c.status) << c.method << ' ' << c.target;
        EXPECT_EQ(got.allow, c.allow) << c.method << ' ' << c.target;
        EXPECT_EQ(got.preflight, c.preflight) << c.method << ' ' << c.target;
    }
    const Response preflight = service.respond(header("OPTIONS", "/lookup"));
    // A 204 response carries no content, so it must not name a type for it either.
    EXPECT_EQ(preflight.contentType, "");
    EXPECT_EQ(preflight.body, "");
}

TEST(Handlers, PostStreamsAnswersFromTheSourceItBeganWith) {
    Service service;
    Response csv = service.respond(header("POST", "/lookup", "Accept: text/csv\r\n"));
    // ASSERT rather than EXPECT, as the stream is dereferenced below and would be null if the
    // request had been refused.
    ASSERT_TRUE(csv.answers);
    EXPECT_EQ(csv.status, http::status::ok);
    EXPECT_EQ(csv.contentType, "text/csv; charset=utf-8; header=present");
    EXPECT_FALSE(csv.close);
    service::AnswerStream& answers = *csv.answers;
    // Ends in the middle of a line: "91" is complete and can be answered, while "9" has to wait
    // for the next piece.
    ASSERT_TRUE(answers.feed("91\r\n9", false).ok());

    // Replaced while half a line is pending. The "9" from before and the "2" after it must join to
    // "92" and still be answered by "A".
    service.current.replace(named("B"));
    ASSERT_TRUE(answers.feed("2\nlast", false).ok());
    // An empty last piece with the end flag set: this is what lets "last", which has no line end,
    // be answered.
    ASSERT_TRUE(answers.feed("", true).ok());
    EXPECT_EQ(answers.answers(), "header\nA:91\nA:92\nA:last\n");

    // What begins after the reload answers from the new source.
    EXPECT_EQ(service.respond(header("GET", "/lookup?number=1")).body, "B:1\n");
    // Without an Accept field the answers are JSON Lines, hence no header line in the text
    // compared below.
    Response jsonl = service.respond(header("POST", "/lookup"));
    ASSERT_TRUE(jsonl.answers);
    EXPECT_EQ(jsonl.contentType, "application/x-ndjson");
    ASSERT_TRUE(jsonl.answers->feed("1\n", true).ok());
    EXPECT_EQ(jsonl.answers->answers(), "B:1\n");
}

TEST(Handlers, PostStopsAtTheFirstLineThatIsNotUtf8) {
    Service service;
    Response post = service.respond(header("POST", "/lookup"));
    ASSERT_TRUE(post.answers);
    // 0xD0 begins a two-byte UTF-8 character, so at the end of a piece it may still turn out well.
    // The line is not complete yet, and this feed must succeed.
    ASSERT_TRUE(post.answers->feed("1\n2\n\xD0", false).ok());
    const Status fed = post.answers->feed("\n4\n\xFF\n", true);
    EXPECT_EQ(fed.message(), "line 3 of the body is not UTF-8");
    EXPECT_EQ(post.answers->answers(), "A:1\nA:2\n");
}

TEST(Handlers, ServeThePageAndItsFilesUnderRelativeUrls) {
    struct Case {
        std::string_view request;
        http::status status;
        std::string_view contentType;
        // A part of the body.
        std::string_view body;
    };
    const Case cases[] = {
        {"GET /", http::status::ok, "text/html; charset=utf-8", "<html lang=\"ru\">"},
        {"GET /page.css", http::status::ok, "text/css; charset=utf-8", ":root"},
        {"GET /page.js", http::status::ok, "text/javascript; charset=utf-8", "AbortController"},
        {"GET /icon.svg", http::status::ok, "image/svg+xml", "<svg"},
        // The stand-in source answers every text NoNumber.
        {"GET /?number=abc", http::status::ok, "text/html; charset=utf-8",
         "Указан некорректный номер телефона"},
        // The text typed is given back into the field, as text.
        {"GET /?number=%22%3E%3Cscript%3E", http::status::ok, "text/html; charset=utf-8",
         "value=\"&quot;&gt;&lt;script&gt;\""},
        {"GET /?number=%2B7+916", http::status::ok, "text/html; charset=utf-8",
         "href=\"?number=%2B7+916\""},
        {"GET http://x", http::status::ok, "text/html; charset=utf-8", "<html"},
        {"GET /?number=%FF", http::status::bad_request, "text/html; charset=utf-8", "not UTF-8"},
        {"GET /?other=1", http::status::ok, "text/html; charset=utf-8", "value=\"\""},
        // The page's relative URLs: no file is asked for by another path.
        {"GET /index.html", http::status::not_found, "application/json", "the page /"},
        {"GET /page.css/", http::status::not_found, "application/json", "no such resource"},
        {"POST /", http::status::method_not_allowed, "application/json", "not allowed"},
    };
    Service service;
    for (const Case& c : cases) {
        // Splits at the first space: "GET /page.css" gives "GET" and "/page.css".
        const std::size_t space = c.request.find(' ');
        const Response got =
            service.respond(header(c.request.substr(0, space), c.request.substr(space + 1)));
        EXPECT_EQ(got.status, c.status) << c.request;
        EXPECT_EQ(got.contentType, c.contentType) << c.request;
        EXPECT_NE(got.body.find(c.body), std::string::npos) << c.request << ": " << got.body;
        // Set for the stylesheet, script and icon too, and for the page that reports bad UTF-8,
        // but not for JSON errors.
        EXPECT_EQ(got.page, c.contentType != "application/json") << c.request;
    }
    // A "{{" left in the page would be a placeholder that was not filled in.
    EXPECT_EQ(service.respond(header("GET", "/?number=abc")).body.find("{{"), std::string::npos);
    // The page itself loads nothing inline, which its policy would refuse.
    const std::string page = service.respond(header("GET", "/")).body;
    // Matches just a tag without attributes, so a script loaded by its URL is still allowed.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("style="), std::string::npos);
    EXPECT_EQ(page.find("<style"), std::string::npos);
    // The closing brace is part of the text searched for: the page must be the last member of the
    // JSON.
    EXPECT_NE(service.respond(header("GET", "/health")).body.find(R"(,"page":"/"})"),
              std::string::npos);

    // Comes after the requests that need the page, as it holds for the rest of the test. Both the
    // 404 and /health must then keep silent about a page, though with it on the 404 for
    // /index.html points to it.
    service.options.page = false;
    const Response off = service.respond(header("GET", "/"));
    EXPECT_EQ(off.status, http::status::not_found);
    EXPECT_EQ(off.body.find("page"), std::string::npos) << off.body;
    EXPECT_EQ(service.respond(header("GET", "/health")).body.find("page"), std::string::npos);
}

TEST(Handlers, PostATableWithItsNumbersInOneColumn) {
    Service service;
    // The escapes spell "тел" in UTF-8. A wildcard Accept means CSV here, while without a column
    // it would mean JSON Lines.
    Response byName =
        service.respond(header("POST", "/lookup?column=%D1%82%D0%B5%D0%BB", "Accept: */*\r\n"));
    ASSERT_TRUE(byName.answers) << byName.body;
    EXPECT_EQ(byName.contentType, "text/csv; charset=utf-8; header=present");
    // The header is split at semicolons and the row breaks off inside the number: "916 1" and "23"
    // must become "916 123".
    ASSERT_TRUE(byName.answers->feed("имя;тел\r\nИван;916 1", false).ok());
    ASSERT_TRUE(byName.answers->feed("23\nПётр\n", true).ok());
    EXPECT_EQ(byName.answers->answers(), "имя,тел,header\nИван,916 123,A:916 123\nПётр,,A:\n");

    Response byPlace = service.respond(header("POST", "/lookup?column=3"));
    // Column 3 cannot be checked yet, as the table's header comes with the body. The request is
    // therefore accepted, and the first line fed fails.
    ASSERT_TRUE(byPlace.answers);
    const Status fed = byPlace.answers->feed("a,b\n1,2\n", true);
    EXPECT_EQ(fed.message(), "line 1 of the body: the header has 2 columns: no column 3");
    EXPECT_EQ(byPlace.answers->answers(), "");

    // These can be refused from the request's header alone: an empty or repeated column, a column
    // together with all, and an Accept that leaves out CSV. TSV is no way out for a table, and q=0
    // rules CSV out.
    const struct {
        std::string_view target;
        std::string_view accept;
        http::status status;
    } refused[] = {
        {"/lookup?column=", "", http::status::bad_request},
        {"/lookup?column=1&column=2", "", http::status::bad_request},
        {"/lookup?column=1&all=1", "", http::status::bad_request},
        {"/lookup?column=1", "application/x-ndjson", http::status::not_acceptable},
        {"/lookup?column=1", "text/tab-separated-values, text/csv;q=0",
         http::status::not_acceptable},
    };
    for (const auto& c : refused) {
        // The Accept line is a temporary string; it lives until the whole call has returned, so
        // passing it as a view is sound.
        const Response got = service.respond(header(
            "POST", c.target, c.accept.empty() ? "" : "Accept: " + std::string(c.accept) + "\r\n"));
        EXPECT_EQ(got.status, c.status) << c.target << ' ' << c.accept;
        EXPECT_TRUE(got.close) << c.target;
        EXPECT_FALSE(got.answers) << c.target;
    }
}

TEST(Handlers, RefuseWhatTheParserGaveUpOn) {
    struct Case {
        boost::beast::error_code ec;
        bool requestLineTooLong;
        http::status status;
        std::string_view message;
    };
    // One parser error stands for two refusals: header_limit is 414 if the request line itself was
    // too long, otherwise 431. An error without a row of its own kind, such as bad_method, becomes
    // 400 with the library's message.
    const Case cases[] = {
        {http::error::header_limit, true, http::status::uri_too_long,
         R"({"error":"the request line is longer than 8 KiB"})"},
        {http::error::header_limit, false, http::status::request_header_fields_too_large,
         R"({"error":"the request header is longer than 16 KiB"})"},
        {http::error::body_limit, false, http::status::payload_too_large,
         R"({"error":"the body is larger than 1024 bytes"})"},
        {http::error::bad_method, false, http::status::bad_request,
         R"({"error":"malformed request: bad method"})"},
    };
    for (const Case& c : cases) {
        // The last argument is the body limit in bytes, which the body_limit message quotes.
        const Response got = service::refuseUnreadable(c.ec, c.requestLineTooLong, 1024);
        EXPECT_EQ(got.status, c.status) << c.ec.message();
        EXPECT_EQ(got.body, std::string(c.message) + "\n") << c.ec.message();
        EXPECT_TRUE(got.close) << c.ec.message();
    }
    // The parser may give up before it has the whole request line.
    EXPECT_FALSE(service::requestLineUnended("GET /health HTTP/1.1\r\nX-Fill: xxxx"));
    EXPECT_TRUE(service::requestLineUnended("GET /" + std::string(9000, 'x')));
    // Here the line does end, but after 5 + 8200 = 8205 bytes, past the 8192 of 8 KiB, so it still
    // counts as too long.
    EXPECT_TRUE(service::requestLineUnended("GET /" + std::string(8200, 'x') + "\r\n"));
}

}  // namespace

TEST(Handlers, TellsATooLongChunkLineFromTooLongTrailers) {
    // As long as the read-ahead itself, so that with the few bytes before it each case is longer
    // than what the server reads ahead.
    const std::string fill(service::kReadAhead, 'x');
    // What decides is whether a size line of zero has ended. After "0" or "000;x=1" and a line end
    // come the trailers (431); a size line still open is a bad chunk (400), even if it holds
    // nothing but zeros. A line end in front belongs to the chunk before and is skipped.
    const struct {
        std::string unparsed;
        http::status status;
        std::string_view message;
    } cases[] = {
        {"1;" + fill, http::status::bad_request, "a chunk's size line is longer than 16 KiB"},
        {"\r\n" + std::string(service::kReadAhead, '0'), http::status::bad_request, "size line"},
        {"\r\n0;" + fill, http::status::bad_request, "size line"},
        {"0\r\nX-Fill: " + fill, http::status::request_header_fields_too_large,
         "the trailer fields are longer than 16 KiB"},
        {"\r\n000;x=1\r\nX-Fill: " + fill, http::status::request_header_fields_too_large,
         "trailer"},
    };
    for (const auto& c : cases) {
        const Response got = service::refuseChunkFraming(c.unparsed);
        EXPECT_EQ(got.status, c.status) << c.unparsed.substr(0, 20);
        EXPECT_NE(got.body.find(c.message), std::string::npos) << got.body;
        EXPECT_TRUE(got.close);
    }
}
