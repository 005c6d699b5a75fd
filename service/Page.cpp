/*
 * Serves the service's own page: a path picks one of the files that `page::files()` lists, and
 * `pageResponse` sends it. Style, script and icon go out as they are, while `index.html` is a
 * template whose `{{...}}` places are filled in on the server. For it the `number` parameter is
 * read and answered, `answerHtml` turns the answer into markup, and `filled` puts the pieces in.
 * `filled` inserts text as it stands, so whatever comes from the request or the directory has to
 * pass `appendEscapedHtml` before it gets there. Nothing is kept between calls; `steadyOffset`
 * reads its time zone file anew each time.
 */
#include "Page.h"

#include <array>
#include <fstream>
#include <iterator>

#include "PageFiles.h"
#include "Requests.h"

namespace service {

namespace http = boost::beast::http;

namespace {

// The one file treated as a template. It is reached as "/", and `fileAt` refuses it under its own
// name.
constexpr std::string_view kIndex = "index.html";
constexpr std::string_view kNoNumber = "Указан некорректный номер телефона";
constexpr std::string_view kUnknownOperator =
    "Неизвестный оператор (или некорректный номер телефона)";
// From 8:00 up to 21:00 at the number, as the page states.
constexpr int kCallFrom = 8;
// Exclusive: 20:59 still counts as a good time, 21:00 does not.
constexpr int kCallUntil = 21;

// `column` must equal a column name of the answers exactly, or the row is left out. `text` goes
// into the markup unescaped, so it must hold no HTML characters.
struct Label {
    std::string_view column;
    std::string_view text;
};
// In the order shown; the script shows the same.
constexpr std::array<Label, 9> kLabels = {{
    {"operator", "Оператор"},
    {"region", "Регион"},
    {"territory", "Территория"},
    {"tax_number", "ИНН"},
    {"kind", "Вид номера"},
    {"timezone", "Часовой пояс"},
    {"date", "Дата регистрации"},
    {"site", "Сайт оператора"},
    {"sms", "Отправка SMS"},
}};

// A kind not listed here comes back unchanged, so the result may point into the caller's text and
// lives no longer than that.
std::string_view kindText(std::string_view kind) {
    if (kind == "mobile") {
        return "мобильный";
    }
    if (kind == "geographic") {
        return "городской (географический)";
    }
    if (kind == "freephone") {
        return "бесплатный для звонящего (8 800)";
    }
    if (kind == "non-geographic") {
        return "негеографический (8 80x)";
    }
    return kind;
}

// A name with no listed ending counts as HTML, which is how the index gets its type. The results
// are literals, so a Response may hold them as a view.
std::string_view contentTypeOf(std::string_view name) {
    if (name.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    if (name.ends_with(".js")) {
        return "text/javascript; charset=utf-8";
    }
    if (name.ends_with(".svg")) {
        return "image/svg+xml";
    }
    return "text/html; charset=utf-8";
}

const page::File* fileNamed(std::string_view name) {
    for (const page::File& file : page::files()) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

// The page's file that a path names: the page itself at "/", its other files by their names.
const page::File* fileAt(std::string_view path) {
    if (path == "/") {
        return fileNamed(kIndex);
    }
    // The test for the slash comes first because `substr(1)` throws on an empty path. Refusing
    // "/index.html" leaves the page a single address.
    if (!path.starts_with('/') || path.substr(1) == kIndex) {
        return nullptr;
    }
    return fileNamed(path.substr(1));
}

// Escapes the value alone: `label` and `className` are written as they stand and must come from
// constants of this file.
void row(std::string_view label, std::string_view value, std::string_view className,
         std::string& out) {
    out += "<dt>";
    out += label;
    out += className.empty() ? "</dt><dd>" : "</dt><dd class=\"";
    if (!className.empty()) {
        out += className;
        out += "\">";
    }
    appendEscapedHtml(value, out);
    out += "</dd>";
}

// Decides whether a value becomes a link. Escaping does not change a scheme, so a value such as
// "javascript:..." has to stay plain text. The comparison is case-sensitive.
bool isWebAddress(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// Replaces each `{{name}}` of the page with its text.
std::string filled(std::string_view page, std::string_view value, std::string_view answer,
                   std::string_view share) {
    std::string out;
    out.reserve(page.size() + answer.size() + 2 * value.size());
    for (std::size_t at = 0;;) {
        const std::size_t open = page.find("{{", at);
        // Without the test for npos, `open + 2` would wrap round to 1 and the search would start
        // near the front of the page. A "{{" that is not closed ends the filling, and the rest is
        // copied as it is.
        const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out += page.substr(at);
            return out;
        }
        out += page.substr(at, open - at);
        const std::string_view name = page.substr(open + 2, close - open - 2);
        // Any name other than `value` and `answer` gets the share link. Inserted text is not
        // scanned again, since `at` moves through the template alone, so a "{{answer}}" typed as a
        // number stays text.
        out += name == "value" ? value : name == "answer" ? answer : share;
        at = close + 2;
    }
}

// The query part of a link to the answer of `text`: as a form sends it.
std::string shareLink(std::string_view text) {
    // Nothing to share yet: the link leads to the page without a query.
    if (text.empty()) {
        return "./";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link = "?number=";
    for (const char c : text) {
        // As a signed char, a byte above 127 would give a negative index into `kHex`. The letter
        // "П" is the bytes D0 9F and becomes "%D0%9F"; a plus becomes "%2B", so that decoding does
        // not turn it into a space.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z') || c == '-' || c == '.' || c == '_') {
            link += c;
        } else if (c == ' ') {
            link += '+';
        } else {
            link += '%';
            link += kHex[byte >> 4];
            link += kHex[byte & 15];
        }
    }
    return link;
}

}  // namespace

// `pageResponse` uses the result of `fileAt` without a null check, so callers must have true from
// here before they call it.
bool isPagePath(std::string_view path) {
    return fileAt(path) != nullptr;
}

// Appends to `out` in one pass, so the ampersands it writes are not escaped again. Both kinds of
// quote are covered because results also land inside attributes.
void appendEscapedHtml(std::string_view text, std::string& out) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

// NoNumber gives a message, Found and NotFound give a `<dl>`, and any other verdict gives an empty
// string. The values are matched to `columns` by position.
std::string answerHtml(const Answer& answer, std::span<const std::string_view> columns,
                       std::time_t now) {
    using directory::Verdict;
    std::string out;
    if (answer.verdict == Verdict::NoNumber) {
        out += "<p class=\"message\">";
        out += kNoNumber;
        out += "</p>";
        return out;
    }
    if (answer.verdict != Verdict::Found && answer.verdict != Verdict::NotFound) {
        return out;
    }
    const bool found = answer.verdict == Verdict::Found;
    // A found number of ten digits such as 9161234567 is shown as "+7 916 123 4567"; one of
    // another length is not grouped.
    const std::string_view n = answer.number;
    out += "<dl>";
    // The window writes a number it found in groups, and one it did not as it stands.
    row("Номер",
        found && n.size() == 10 ? "+7 " + std::string(n.substr(0, 3)) + " " +
                                      std::string(n.substr(3, 3)) + " " + std::string(n.substr(6))
                                : "+7 " + std::string(n),
        "phone", out);
    if (!found) {
        row("Оператор", kUnknownOperator, "message", out);
    }
    std::string_view zone;
    for (const Label& label : kLabels) {
        std::string_view value;
        // The order of `kLabels` decides the order of rows, whatever the order of the columns.
        // Stopping at the shorter of the two lists keeps the index valid in both, and a column
        // that is absent leaves `value` empty, which drops the row.
        for (std::size_t i = 0; i < columns.size() && i < answer.values.size(); ++i) {
            if (columns[i] == label.column) {
                value = answer.values[i];
            }
        }
        if (value.empty()) {
            continue;
        }
        if (label.column == "kind") {
            row(label.text, kindText(value), {}, out);
        } else if ((label.column == "site" || label.column == "sms") && isWebAddress(value)) {
            // Written out here because `row` would escape the tags of the link.
            out += "<dt>";
            out += label.text;
            out += "</dt><dd><a rel=\"noopener noreferrer\" href=\"";
            appendEscapedHtml(value, out);
            out += "\">";
            appendEscapedHtml(value, out);
            out += "</a></dd>";
        } else {
            row(label.text, value, {}, out);
        }
        if (label.column == "timezone") {
            zone = value;
        }
    }
    if (const std::optional<long> offset = zone.empty() ? std::nullopt : steadyOffset(zone)) {
        // The second remainder matters when the sum is negative: -3600 gives -3600, then 82800,
        // which is 23:00. Past midnight the first is enough: 82800 (23:00 UTC) plus 10800 gives
        // 93600, then 7200, which is 2:00.
        const long local = ((static_cast<long>(now) + *offset) % 86400 + 86400) % 86400;
        const long hour = local / 3600;
        const long minute = local / 60 % 60;
        out += "<dt>Местное время</dt><dd>" + std::to_string(hour) + ":" +
               (minute < 10 ? "0" : "") + std::to_string(minute) + ", ";
        out += hour >= kCallFrom && hour < kCallUntil
                   ? "<span class=\"good\">удобное время для звонка</span>"
                   : "<span class=\"bad\">неудобное время для звонка</span>";
        out += "</dd>";
    }
    out += "</dl>";
    return out;
}

// Takes the offset from the TZ string that closes a TZif file rather than from its transition
// tables, so past changes of the zone play no part. A file that cannot be opened reads as empty
// and gives nothing, like any form not understood.
std::optional<long> steadyOffset(std::string_view zone) {
    // A name of the database, never a way out of it.
    if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string_view::npos ||
        zone.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_/+-0123456789") !=
            std::string_view::npos) {
        return std::nullopt;
    }
    std::ifstream file("/usr/share/zoneinfo/" + std::string(zone), std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string data((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Version 2 and later end in a POSIX TZ string between line breaks: "MSK-3", "<+07>-7".
    if (data.size() < 5 || data.compare(0, 4, "TZif") != 0 || data[4] < '2' ||
        data.back() != '\n') {
        return std::nullopt;
    }
    // Starts before the final line break, to find the one that opens the string. The size check
    // above keeps the subtraction from wrapping.
    const std::size_t start = data.rfind('\n', data.size() - 2);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    // Leaves out both line breaks: for a file ending in "\nMSK-3\n", `start` is size - 7 and the
    // length is 5.
    std::string_view tz(data.data() + start + 1, data.size() - start - 2);
    // A name in angle brackets may hold digits and signs, so it is skipped up to the bracket:
    // "<+07>-7" leaves "-7".
    if (tz.starts_with('<')) {
        const std::size_t close = tz.find('>');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        tz.remove_prefix(close + 1);
    } else {
        const std::size_t letters =
            tz.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        if (letters == 0 || letters == std::string_view::npos) {
            return std::nullopt;  // no name, or no offset after it
        }
        tz.remove_prefix(letters);
    }
    // "[+-]hh[:mm[:ss]]" west of Greenwich positive, and nothing after it: no daylight time.
    long sign = -1;
    if (!tz.empty() && (tz.front() == '+' || tz.front() == '-')) {
        // POSIX counts west as positive, the result counts east as positive, so the sign turns
        // over: "MSK-3" gives 1 * 3 * 3600 = 10800.
        sign = tz.front() == '-' ? 1 : -1;
        tz.remove_prefix(1);
    }
    long seconds = 0;
    long unit = 3600;
    // `unit` runs 3600, 60, 1 and then 0, so a colon after the seconds ends in nothing. "IST-5:30"
    // gives 5 * 3600 + 30 * 60 = 19800.
    while (unit > 0) {
        std::size_t digits = 0;
        long part = 0;
        while (digits < tz.size() && digits < 2 && tz[digits] >= '0' && tz[digits] <= '9') {
            part = part * 10 + (tz[digits] - '0');
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        seconds += part * unit;
        tz.remove_prefix(digits);
        if (tz.empty()) {
            return sign * seconds;
        }
        // Text after the offset names a daylight time, as the second "E" in "EST5EDT" does, so
        // there is no single offset to return.
        if (tz.front() != ':') {
            return std::nullopt;
        }
        tz.remove_prefix(1);
        unit /= 60;
    }
    return std::nullopt;
}

Response pageResponse(std::string_view path, std::string_view query, Readers& readers) {
    const page::File* file = fileAt(path);
    Response response{
        .status = http::status::ok, .contentType = contentTypeOf(file->name), .page = true};
    if (file->name != kIndex) {
        response.body = std::string(file->bytes);
        return response;
    }
    std::string value;
    std::string answer;
    std::string share = "./";
    const Result<std::optional<std::string>> given = queryParameter(query, "number");
    // A query without the parameter is a plain visit and counts as an empty number, where
    // `numberParameter` would call it an error. A query that failed to parse goes on to
    // `numberParameter`, which fails on it again and supplies the message.
    const Result<std::string> number =
        given && !*given ? Result<std::string>(std::string()) : numberParameter(query);
    if (number) {
        appendEscapedHtml(*number, value);
        // An empty number is not looked up: the page comes without an answer and with status 200.
        if (!number->empty()) {
            answer = answerHtml(readers.answerer(Format::Jsonl).answer(*number),
                                readers.source()->answers().columns(), std::time(nullptr));
        }
        // `erase()` empties the default "./" and returns the same string to append to.
        appendEscapedHtml(shareLink(*number), share.erase());
    } else {
        // The message is escaped like any other text. `value` stays empty and `share` keeps "./",
        // so the page is still filled in full.
        answer = "<p class=\"message\">";
        appendEscapedHtml(number.status().message(), answer);
        answer += "</p>";
        response.status = http::status::bad_request;
    }
    response.body = filled(file->bytes, value, answer, share);
    return response;
}

}  // namespace service
