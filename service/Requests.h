#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Format.h"
#include "Status.h"

namespace service {

// What a request asks for, read from the parts the HTTP library hands over as they came: the
// query string, the Accept header, the body. Nothing here touches a socket, so every rule is
// tested and fuzzed on its own.

// The value of the parameter `wanted`, percent-decoded, if the query has it; an error if it has
// it twice or the query is not well-formed.
Result<std::optional<std::string>> queryParameter(std::string_view query, std::string_view wanted);

// The text of the `number` parameter of a query string (`a=1&number=...`): percent-decoded,
// '+' read as a space, and well-formed UTF-8. Other parameters are ignored, but the whole
// query must be well-formed.
Result<std::string> numberParameter(std::string_view query);

// Whether the query asks for every number of the text (`all=1`; `all=0` or none: the last
// one). Any other value, or the parameter twice, is an error.
Result<bool> allParameter(std::string_view query);

// The answer format an Accept header asks for, honouring q-values; JSON lines when the header
// is empty or takes anything. Nothing when no format it accepts is one we write.
std::optional<Format> acceptedFormat(std::string_view accept);

// Whether a Host field's value is host[:port] as URIs write it: a name of letters, digits and
// the characters a URI allows there, an IPv4 address, or an IPv6 one in brackets, and a port
// of digits. Empty is refused too: this server is always named.
bool validHost(std::string_view host);

// What the start of a request says of its header section, before the HTTP library reads it:
// whether it has ended, and whether a field line in it begins with a blank. That is a field
// folded onto a second line (obs-fold) or a blank before the first field, which RFC 9112 has a
// server refuse and which the library would otherwise join into the line before.
enum class HeaderSection { Open, Ended, Folded };
HeaderSection scanHeaderSection(std::string_view received);

// Whether an Accept header takes CSV (an empty one takes anything).
bool acceptsCsv(std::string_view accept);

// ASCII letters compared without case, as HTTP compares tokens and media types.
bool equalsNoCase(std::string_view a, std::string_view b);

// The media type that goes with a format's answers.
std::string_view contentType(Format format);

// Cuts a body that arrives in pieces into lines (LF, or CR LF), whatever the pieces' sizes.
// A line may hold at most `longest` bytes, its line break not counted, so that what it keeps of
// an open line stays bounded.
class LineSplitter {
  public:
    explicit LineSplitter(std::size_t longest = std::string::npos) : m_longest(longest) {}

    // Calls `line(std::string_view)` for each line the piece completes. False at a line longer
    // than `longest`, before it is called for it; the splitter is then spent.
    template <typename OnLine>
    bool feed(std::string_view piece, OnLine&& line);
    // Calls `line` for a last line that has no line break, if there is one; false if it is
    // too long.
    template <typename OnLine>
    bool finish(OnLine&& line);

  private:
    static std::string_view withoutCr(std::string_view line) {
        return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    }

    std::size_t m_longest;
    // The start of a line whose end has not come yet.
    std::string m_partial;
};

template <typename OnLine>
bool LineSplitter::feed(std::string_view piece, OnLine&& line) {
    std::size_t start = 0;
    for (std::size_t end; (end = piece.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        const std::string_view part = piece.substr(start, end - start);
        const std::size_t length = m_partial.size() + part.size();
        const bool cr = length > 0 && (part.empty() ? m_partial.back() : part.back()) == '\r';
        if (length - cr > m_longest) {
            return false;
        }
        if (m_partial.empty()) {
            line(withoutCr(part));
        } else {
            m_partial += part;
            line(withoutCr(m_partial));
            m_partial.clear();
        }
    }
    const std::string_view rest = piece.substr(start);
    // An open line may end in the CR of its line break.
    if (const std::size_t open = m_partial.size() + rest.size(); open > 0 && open - 1 > m_longest) {
        return false;
    }
    m_partial += rest;
    return true;
}

template <typename OnLine>
bool LineSplitter::finish(OnLine&& line) {
    if (withoutCr(m_partial).size() > m_longest) {
        return false;
    }
    if (!m_partial.empty()) {
        line(withoutCr(m_partial));
        m_partial.clear();
    }
    return true;
}

}  // namespace service
