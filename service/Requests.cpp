/*
 * Reads what a request asks for from plain strings: query parameters, the Accept header, a Host
 * value and the first bytes of a request. `numberParameter` and `allParameter` rest on
 * `queryParameter`, which decodes names and values with `percentDecode`. `acceptsCsv` and
 * `acceptedFormat` both choose from `offerWeights`, which matches the ranges of the header against
 * `kOffers`. The functions share no mutable state, and malformed input comes back as an error,
 * false or an empty result, or is passed over in the case of an Accept range.
 */
#include "Requests.h"

#include <algorithm>
#include <array>

#include "Blanks.h"
#include "Utf8.h"

namespace service {

namespace {

constexpr std::string_view kNumber = "number";

// Compares ranges because `std::isalnum` depends on the locale and is undefined for a negative
// char.
bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives -1 for a character that is no hex digit; callers test for a negative result before they
// use the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Form decoding, as browsers and curl's --data-urlencode write a query.
bool percentDecode(std::string_view text, std::string& out) {
    // Lets a caller pass the same string again, as `queryParameter` does with `name`.
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // "%D0" gives 13 * 16 + 0 = 208. The step of 2 passes the digits, and the loop's own
            // step passes the percent sign.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            // A percent sign without two hex digits after it, as in "%4" or "%zz", fails the whole
            // text; `out` then holds just the part before it.
            return false;
        }
    }
    return true;
}

// The weight of a media range's parameters ("q=0.5"); 1 without one, -1 when unreadable.
int weightInThousandths(std::string_view params) {
    int weight = 1000;
    while (!params.empty()) {
        const std::size_t semi = params.find(';');
        const std::string_view param = text::trimmed(params.substr(0, semi));
        params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
        // Parameters other than q, such as "charset=utf-8", do not affect the weight.
        if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') {
            continue;
        }
        const std::string_view value = param.substr(2);
        // q = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] )
        if (value.empty() || (value[0] != '0' && value[0] != '1') ||
            (value.size() > 1 && (value[1] != '.' || value.size() > 5))) {
            return -1;
        }
        // The form is checked by now: at most five characters, so at most three decimals. "0.25"
        // gives 0 + 2 * 100 + 5 * 10 = 250.
        int w = (value[0] - '0') * 1000;
        int scale = 100;
        // The `min` is for a value of one character, "0" or "1", where `substr(2)` would throw.
        for (const char d : value.substr(std::min<std::size_t>(2, value.size()))) {
            if (d < '0' || d > '9') {
                return -1;
            }
            w += (d - '0') * scale;
            scale /= 10;
        }
        // Refuses what the digit checks let through, such as "1.5", which adds up to 1500.
        if (w > 1000) {
            return -1;
        }
        weight = w;
    }
    return weight;
}

}  // namespace

// Bytes outside A to Z are compared as they are, so letters beyond ASCII have to match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Goes on to the end of the query after a match, because a repeated parameter or a broken escape
// further on still has to fail it.
Result<std::optional<std::string>> queryParameter(std::string_view query, std::string_view wanted) {
    std::optional<std::string> found;
    std::string name;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // A pair without "=" is a name with an empty value. An empty pair, as in "a=1&&b=2", has
        // an empty name and is passed over unless that is what is wanted.
        const std::size_t eq = pair.find('=');
        std::string value;
        if (!percentDecode(pair.substr(0, eq), name) ||
            !percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1),
                           value)) {
            return Status::error("the query has a broken percent-encoding");
        }
        // The name is compared after decoding, so "n%75mber=1" counts as `number` too.
        if (name != wanted) {
            continue;
        }
        // Refused even if both values are the same, so no rule is needed for which one wins.
        if (found) {
            return Status::error("the " + std::string(wanted) +
                                 " parameter is given more than once");
        }
        found = std::move(value);
    }
    return found;
}

// Tells an absent parameter, which is an error, from an empty one: "number=" succeeds with an
// empty string.
Result<std::string> numberParameter(std::string_view query) {
    Result<std::optional<std::string>> found = queryParameter(query, kNumber);
    if (!found) {
        return found.status();
    }
    if (!*found) {
        return Status::error("the number parameter is missing: /lookup?number=TEXT");
    }
    // Checked on the decoded text, since escapes can spell any bytes.
    if (!text::isUtf8(**found)) {
        return Status::error("the number parameter is not UTF-8");
    }
    return std::move(**found);
}

// Just "0" and "1" are understood: "all=" and a bare "all" have an empty value and are errors.
Result<bool> allParameter(std::string_view query) {
    const Result<std::optional<std::string>> found = queryParameter(query, "all");
    if (!found) {
        return found.status();
    }
    if (!*found || **found == "0") {
        return false;
    }
    if (**found == "1") {
        return true;
    }
    return Status::error("the all parameter is 1 (every number of the text) or 0");
}

namespace {

// The formats we write, in the order of preference among equal weights.
struct Offer {
    Format format;
    std::string_view type;
    std::string_view subtype;
};
// `acceptsCsv` reads the CSV weight at index 1, and `offerWeights` starts its arrays with three
// values of -1, so both must change along with the order or number of entries.
constexpr std::array<Offer, 3> kOffers = {{
    {Format::Jsonl, "application", "x-ndjson"},
    {Format::Csv, "text", "csv"},
    {Format::Tsv, "text", "tab-separated-values"},
}};

// The weight an Accept header gives each offer, in thousandths; -1 where it takes none.
std::array<int, kOffers.size()> offerWeights(std::string_view accept) {
    const auto& offers = kOffers;
    // For each offer, the weight of the most specific range that matches it (RFC 9110 12.5.1).
    std::array<int, offers.size()> weight{-1, -1, -1};
    std::array<int, offers.size()> specificity{-1, -1, -1};
    while (!accept.empty()) {
        const std::size_t comma = accept.find(',');
        const std::string_view range = text::trimmed(accept.substr(0, comma));
        accept = comma == std::string_view::npos ? std::string_view() : accept.substr(comma + 1);
        const std::size_t semi = range.find(';');
        const std::string_view media = text::trimmed(range.substr(0, semi));
        const std::size_t slash = media.find('/');
        if (media.empty() || slash == std::string_view::npos) {
            continue;
        }
        const int w = weightInThousandths(semi == std::string_view::npos ? std::string_view()
                                                                         : range.substr(semi + 1));
        // An unreadable weight drops this range alone; the rest of the header still counts.
        if (w < 0) {
            continue;
        }
        const std::string_view type = text::trimmed(media.substr(0, slash));
        const std::string_view subtype = text::trimmed(media.substr(slash + 1));
        for (std::size_t k = 0; k < offers.size(); ++k) {
            int s = -1;
            if (type == "*" && subtype == "*") {
                s = 0;
            } else if (equalsNoCase(type, offers[k].type) && subtype == "*") {
                s = 1;
            } else if (equalsNoCase(type, offers[k].type) &&
                       equalsNoCase(subtype, offers[k].subtype)) {
                s = 2;
            }
            if (s > specificity[k]) {
                specificity[k] = s;
                weight[k] = w;
            }
        }
    }
    return weight;
}

}  // namespace

// A weight of 0 is an explicit refusal, so it counts the same as no match.
bool acceptsCsv(std::string_view accept) {
    return text::trimmed(accept).empty() || offerWeights(accept)[1] > 0;
}

std::optional<Format> acceptedFormat(std::string_view accept) {
    if (text::trimmed(accept).empty()) {
        return Format::Jsonl;
    }
    const auto& offers = kOffers;
    const std::array<int, kOffers.size()> weight = offerWeights(accept);
    std::optional<Format> best;
    int bestWeight = 0;
    for (std::size_t k = 0; k < offers.size(); ++k) {
        if (weight[k] > bestWeight) {
            best = offers[k].format;
            bestWeight = weight[k];
        }
    }
    return best;
}

std::string_view contentType(Format format) {
    switch (format) {
        case Format::Csv:
            return "text/csv; charset=utf-8; header=present";
        case Format::Tsv:
            return "text/tab-separated-values; charset=utf-8";
        case Format::Jsonl:
            break;
    }
    return "application/x-ndjson";
}

// Checks the host and cuts it off the front, so that what is left is empty or a colon with the
// port.
bool validHost(std::string_view host) {
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        // The shortest address is "::", whose closing bracket stands at index 3; "[]" and "[:]"
        // are refused.
        if (close == std::string_view::npos || close < 3) {
            return false;
        }
        for (const char c : host.substr(1, close - 1)) {
            if (hexValue(c) < 0 && c != ':' && c != '.') {
                return false;
            }
        }
        host.remove_prefix(close + 1);
        if (host.empty()) {
            return true;
        }
        if (host.front() != ':') {
            return false;
        }
    } else {
        // The first colon ends the name, so an IPv6 address without brackets fails: "::1" has an
        // empty name, and "fe80::1" leaves ":1" as its port.
        const std::size_t colon = host.find(':');
        const std::string_view name = host.substr(0, colon);
        if (name.empty()) {
            return false;
        }
        // unreserved, pct-encoded and sub-delims of RFC 3986's reg-name.
        constexpr std::string_view kMarks = "-._~!$&'()*+,;=";
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            if (c == '%') {
                if (i + 2 >= name.size() || hexValue(name[i + 1]) < 0 ||
                    hexValue(name[i + 2]) < 0) {
                    return false;
                }
                i += 2;
            } else if (!isAsciiAlnum(c) && kMarks.find(c) == std::string_view::npos) {
                return false;
            }
        }
        host.remove_prefix(name.size());
        if (host.empty()) {
            return true;
        }
    }
    // Both branches get here with a colon in front. An empty port, as in "host:", passes, as the
    // URI grammar allows.
    const std::string_view port = host.substr(1);
    return port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works on whatever has arrived so far and keeps nothing, so it can be called again with a longer
// buffer. It returns at the empty line, so a body after it cannot count as folded.
HeaderSection scanHeaderSection(std::string_view received) {
    // The request line ends first; every line after it up to an empty one is a field line.
    std::size_t end = received.find('\n');
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        // The line break is the last byte received, and the next byte decides what follows it.
        if (start >= received.size()) {
            return HeaderSection::Open;
        }
        const char first = received[start];
        if (first == ' ' || first == '\t') {
            return HeaderSection::Folded;
        }
        // A CR that is the last byte so far does not end the section: the search below finds no
        // line break and the answer is Open until its LF arrives.
        if (first == '\n' ||
            (first == '\r' && start + 1 < received.size() && received[start + 1] == '\n')) {
            return HeaderSection::Ended;
        }
        end = received.find('\n', start);
    }
    return HeaderSection::Open;
}

}  // namespace service
