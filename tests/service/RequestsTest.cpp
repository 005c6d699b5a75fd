/*
 * Checks the small readers that turn raw request text and option strings into values: the number
 * in a query, the format an Accept field asks for, lines out of a body, listen addresses and
 * sizes, the Host value and the end of a header section. They work on text alone, so the tests are
 * mostly tables of input and expected result. LineSplitter is the one that keeps state between
 * calls: pieces go to feed(), and finish() must follow to hand over a last line without a line
 * end. Its tests cut each body at every position, since the network may do so.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Options.h"
#include "Requests.h"

namespace {

using service::acceptedFormat;
using service::numberParameter;

TEST(NumberParameter, DecodesTheTextOrSaysWhatIsWrong) {
    struct Case {
        std::string_view query;
        std::string_view text;  // the text, or a word of the error
    };
    // Names are decoded before they are compared, so "nu%6Dber" is "number", while "numbers" is
    // another parameter. A number that is present but empty is not an error here.
    const Case ok[] = {
        {"number=9161234567", "9161234567"},
        {"a=1&number=%2B7+916+123-45-67&b", "+7 916 123-45-67"},
        {"number=%D0%BC%D1%82%D1%81", "мтс"},
        {"number=", ""},
        {"number", ""},
        {"nu%6Dber=5", "5"},
        {"numbers=1&number=2", "2"},
    };
    for (const Case& c : ok) {
        const Result<std::string> text = numberParameter(c.query);
        ASSERT_TRUE(text.ok()) << c.query << ": " << text.status().message();
        EXPECT_EQ(*text, c.text) << c.query;
    }
    // A repeated number is refused even when both values agree, and a broken escape counts in any
    // parameter. The last four are bytes that are not UTF-8: a byte that cannot occur, a character
    // cut short, an overlong form of "/" and a surrogate.
    const Case bad[] = {
        {"", "missing"},
        {"numbers=1", "missing"},
        {"number=1&number=1", "more than once"},
        {"number=%zz", "percent"},
        {"number=%F", "percent"},
        {"number=9%", "percent"},
        {"x=%&number=1", "percent"},
        {"number=%FF", "UTF-8"},
        {"number=%D0", "UTF-8"},
        {"number=%C0%AF", "UTF-8"},
        {"number=%ED%A0%80", "UTF-8"},
    };
    for (const Case& c : bad) {
        const Result<std::string> text = numberParameter(c.query);
        ASSERT_FALSE(text.ok()) << c.query;
        // Looks for a word of the message, so the wording around it may change.
        EXPECT_NE(text.status().message().find(c.text), std::string::npos)
            << c.query << ": " << text.status().message();
    }
}

TEST(AcceptedFormat, HonoursTypesWildcardsAndWeights) {
    struct Case {
        std::string_view accept;
        std::optional<Format> format;
    };
    const Case cases[] = {
        {"", Format::Jsonl},
        {"*/*", Format::Jsonl},
        {"application/*", Format::Jsonl},
        {"application/x-ndjson", Format::Jsonl},
        {"text/csv", Format::Csv},
        {"TEXT/CSV; charset=utf-8", Format::Csv},
        {"text/*", Format::Csv},
        {"text/tab-separated-values", Format::Tsv},
        {"application/x-ndjson;q=0.1, text/csv;q=0.5", Format::Csv},
        {"*/*;q=0.1, text/tab-separated-values", Format::Tsv},
        // The most specific range decides an offer's weight.
        {"text/*;q=0.5, text/csv;q=0", Format::Tsv},
        {"text/csv;q=0", std::nullopt},
        {"image/png, application/json", std::nullopt},
        // An unreadable weight drops its range.
        {"text/csv;q=2", std::nullopt},
        {"text/csv;q=0.5x, text/tab-separated-values", Format::Tsv},
        {",,;, garbage", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acceptedFormat(c.accept), c.format) << c.accept;
    }
}

TEST(LineSplitter, GivesTheSameLinesWhereverThePiecesBreak) {
    // Mixes both kinds of line end, an empty line that must be kept, letters of two bytes and a
    // last line without an end. Some cuts therefore fall between "\r" and "\n" or inside a letter.
    const std::string body = "9161234567\r\n\n+7 916\nмтс\r\nlast";
    const std::vector<std::string> expected = {"9161234567", "", "+7 916", "мтс", "last"};
    for (std::size_t cut1 = 0; cut1 <= body.size(); ++cut1) {
        // Starts at cut1, so the middle piece may be empty. The body has 32 bytes, which makes 33
        // * 34 / 2 = 561 ways to cut it.
        for (std::size_t cut2 = cut1; cut2 <= body.size(); ++cut2) {
            service::LineSplitter splitter;
            std::vector<std::string> lines;
            // Copies the line, as the view is meant for the length of the call.
            const auto add = [&](std::string_view line) { lines.emplace_back(line); };
            splitter.feed(std::string_view(body).substr(0, cut1), add);
            splitter.feed(std::string_view(body).substr(cut1, cut2 - cut1), add);
            splitter.feed(std::string_view(body).substr(cut2), add);
            splitter.finish(add);
            ASSERT_EQ(lines, expected) << cut1 << ' ' << cut2;
        }
    }
}

TEST(LineSplitter, RefusesALineOverItsLongestWhereverThePiecesBreak) {
    struct Case {
        std::string_view body;
        bool fits;
    };
    // The limit is 4 bytes, and one "\r" right before the end does not count: "\r\r\r\r" and a
    // line end is a line of 3. In "1234\r5" the "\r" turns out to belong to the line, which makes
    // it 6 bytes. At the end of the body a single "\r" is dropped as well, but of two the first
    // counts.
    const Case cases[] = {
        {"1234\r\n1234\n1234", true}, {"1234\r\n", true},     {"\r\r\r\r\n", true},
        {"12345\n", false},           {"1234\r5\n", false},   {"1\n12345", false},
        {"1\n1234\r", true},          {"1\n1234\r\r", false},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.body.size(); ++cut) {
            service::LineSplitter splitter(4);
            std::vector<std::string> lines;
            const auto add = [&](std::string_view line) { lines.emplace_back(line); };
            // Stops at the first refusal: a splitter that has refused a line is not fed again.
            const bool fits = splitter.feed(c.body.substr(0, cut), add) &&
                              splitter.feed(c.body.substr(cut), add) && splitter.finish(add);
            EXPECT_EQ(fits, c.fits) << c.body << " cut at " << cut;
            // Lines handed over before a refusal must keep to the limit too.
            for (const std::string& line : lines) {
                EXPECT_LE(line.size(), 4u) << c.body << " cut at " << cut;
            }
        }
    }
}

TEST(ServiceOptions, ReadsAddressesAndSizes) {
    struct Address {
        std::string_view text;
        bool ok;
        std::string_view address;
        std::uint16_t port;
    };
    // A port alone means the loopback address. An IPv6 address needs brackets, since in "::1:80"
    // nothing tells where the port begins. Port 0 is accepted, and 65536 is one more than 16 bits
    // hold.
    const Address addresses[] = {
        {"8077", true, "127.0.0.1", 8077},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"[::1]:0", true, "::1", 0},
        {"::1:80", false, "", 0},
        {":80", false, "", 0},
        {"65536", false, "", 0},
        {"http", false, "", 0},
        {"", false, "", 0},
    };
    for (const Address& a : addresses) {
        const Result<service::ListenAddress> listen = service::readListenAddress(a.text);
        ASSERT_EQ(listen.ok(), a.ok) << a.text;
        // The result holds an address only on success.
        if (a.ok) {
            EXPECT_EQ(listen->address, a.address) << a.text;
            EXPECT_EQ(listen->port, a.port) << a.text;
        }
    }
    // 64 * 2^20 = 67108864 bytes. Units are powers of 1024 and may be in either case.
    EXPECT_EQ(*service::readByteSize("64M"), std::uint64_t{64} << 20);
    EXPECT_EQ(*service::readByteSize("1k"), 1024u);
    EXPECT_EQ(*service::readByteSize("1000"), 1000u);
    // Zero is refused like text that is no size. 99999999999G would be about 1.07e20 bytes, more
    // than the 1.84e19 that 64 bits hold, so the multiplication must be checked for overflow.
    for (const std::string_view bad : {"", "M", "0", "-1", "1T", "99999999999G", "1.5M"}) {
        EXPECT_FALSE(service::readByteSize(bad).ok()) << bad;
    }
}

}  // namespace

namespace {

// Beside each, what nginx 1.22 answers with the value as its Host: it is laxer in places.
TEST(ValidHost, TakesOnlyHostAndPort) {
    struct Case {
        std::string_view host;
        bool valid;
    };
    // An empty port is allowed, an empty name is not: "localhost:" passes and ":8077" fails. A
    // percent sign needs two hex digits after it, and brackets need a closed address with nothing
    // but a port behind.
    const Case cases[] = {
        {"localhost", true},          // nginx 200
        {"localhost:8077", true},     // 200
        {"127.0.0.1:8077", true},     // 200
        {"[::1]:8077", true},         // 200
        {"[::1]", true},              // 200
        {"a_b.example.", true},       // 200
        {"a%41b", true},              // 200
        {"a,b", true},                // 200: a sub-delim
        {"localhost:", true},         // 200: an empty port
        {"", false},                  // 400
        {"a b", false},               // 400
        {"a, b", false},              // 400
        {"a\tb", false},              // 400
        {"evil.com/x@y", false},      // 400
        {"user@localhost", false},    // 200
        {"a\\b", false},              // 200
        {"localhost:80a", false},     // 200
        {"localhost:123456", false},  // 200
        {"[::1", false},              // 200
        {"[::1]x", false},            // 200
        {"[]", false},                // 200
        {"[g::1]", false},            // 200
        {"a%4", false},               // 200
        {"пример.рф", false},         // 200: IDNA names travel as xn--
        {":8077", false},             // 400
    };
    for (const Case& c : cases) {
        // The quotes make an empty host or one with a space visible in the message.
        EXPECT_EQ(service::validHost(c.host), c.valid) << "'" << c.host << "'";
    }
}

TEST(HeaderSection, EndsAtTheEmptyLineAndRefusesAFoldedField) {
    using service::HeaderSection;
    struct Case {
        std::string_view received;
        HeaderSection section;
    };
    // A section is still open until the "\n" of its empty line arrives, so "\r\n\r" is not enough;
    // bare "\n" line ends count as well. A line that begins with a space or tab is folded, even
    // directly after the request line, and is reported without waiting for the section's end.
    const Case cases[] = {
        {"", HeaderSection::Open},
        {"GET / HTTP/1.1\r\nHost: a\r\n", HeaderSection::Open},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r", HeaderSection::Open},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", HeaderSection::Ended},
        {"GET / HTTP/1.1\nHost: a\n\n", HeaderSection::Ended},
        {"GET / HTTP/1.0\r\n\r\n", HeaderSection::Ended},
        // What follows the section is the body's, or the next request's.
        {"POST / HTTP/1.1\r\nHost: a\r\n\r\n a\r\n\tb", HeaderSection::Ended},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: 1\r\n 2\r\n\r\n", HeaderSection::Folded},
        {"GET / HTTP/1.1\r\nTransfer-Encoding:\r\n\tchunked\r\n", HeaderSection::Folded},
        {"GET / HTTP/1.1\r\n Host: a\r\n\r\n", HeaderSection::Folded},
        {"GET / HTTP/1.1\r\nHost: a\r\n ", HeaderSection::Folded},
    };
    for (const Case& c : cases) {
        // The text is printed with its control characters escaped, as cases may differ only in
        // those.
        EXPECT_EQ(service::scanHeaderSection(c.received), c.section)
            << testing::PrintToString(std::string(c.received));
    }
}

}  // namespace
