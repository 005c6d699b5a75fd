/*
 * Each message is built as one string ending in a line break and handed to the sink in one call.
 * The standard error sink passes it on with plain write calls.
 */
#include "Log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

Log::Log(std::string program, Sink sink) : m_program(std::move(program)), m_sink(std::move(sink)) {}

Log Log::standardError(std::string program) {
    return Log(std::move(program), [](std::string_view line, Kind) {
        while (!line.empty()) {
            const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
            // A signal arrived before any byte was written, so the same bytes are tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            // write may take only part of the line; the loop goes on with the rest.
            line.remove_prefix(static_cast<std::size_t>(n));
        }
    });
}

void Log::row(std::string_view file, std::size_t line, std::string_view reason) const {
    std::string text;
    text.append(file).append(":").append(std::to_string(line)).append(": ").append(reason);
    text.push_back('\n');
    m_sink(text, Kind::Row);
}

void Log::note(std::string_view text) const {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    m_sink(line, Kind::Note);
}

void Log::say(std::string_view text) const {
    std::string line;
    // Three more for the colon, the space and the line break.
    line.reserve(m_program.size() + text.size() + 3);
    line.append(m_program).append(": ").append(text).push_back('\n');
    m_sink(line, Kind::Said);
}
