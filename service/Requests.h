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

// The text of the `number` parameter of a query string (`a=1&number=...`): percent-decoded,
// '+' read as a space, and well-formed UTF-8. Other parameters are ignored, but the whole
// query must be well-formed.
Result<std::string> numberParameter(std::string_view query);

// The answer format an Accept header asks for, honouring q-values; JSON lines when the header
// is empty or takes anything. Nothing when no format it accepts is one we write.
std::optional<Format> acceptedFormat(std::string_view accept);

// ASCII letters compared without case, as HTTP compares tokens and media types.
bool equalsNoCase(std::string_view a, std::string_view b);

// The media type that goes with a format's answers.
std::string_view contentType(Format format);

// Cuts a body that arrives in pieces into lines (LF, or CR LF), whatever the pieces' sizes.
class LineSplitter {
  public:
    // Calls `line(std::string_view)` for each line the piece completes.
    template <typename OnLine>
    void feed(std::string_view piece, OnLine&& line);
    // Calls `line` for a last line that has no line break, if there is one.
    template <typename OnLine>
    void finish(OnLine&& line);

  private:
    static std::string_view withoutCr(std::string_view line) {
        return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    }

    // The start of a line whose end has not come yet.
    std::string m_partial;
};

template <typename OnLine>
void LineSplitter::feed(std::string_view piece, OnLine&& line) {
    std::size_t start = 0;
    for (std::size_t end; (end = piece.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        const std::string_view part = piece.substr(start, end - start);
        if (m_partial.empty()) {
            line(withoutCr(part));
        } else {
            m_partial += part;
            line(withoutCr(m_partial));
            m_partial.clear();
        }
    }
    m_partial += piece.substr(start);
}

template <typename OnLine>
void LineSplitter::finish(OnLine&& line) {
    if (!m_partial.empty()) {
        line(withoutCr(m_partial));
        m_partial.clear();
    }
}

}  // namespace service
