#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Where a program's messages for its user go: notes about a file's lines as they stand
// ("FILE: 2 rows loaded"), the rest after the program's name ("sotoskop-lookup: FILE: No such
// file"), as command-line tools write them. Each message is one line and reaches the sink whole, so
// lines written by several threads never mix.
class Log {
  public:
    // What a line is, for a sink that tells them apart: a line of a file named, another note,
    // or a line after the program's name.
    enum class Kind { Row, Note, Said };
    // Takes each line with its line break.
    using Sink = std::function<void(std::string_view line, Kind kind)>;

    Log(std::string program, Sink sink);
    // Standard error, each line in one write.
    static Log standardError(std::string program);

    // "FILE:LINE: reason".
    void row(std::string_view file, std::size_t line, std::string_view reason) const;
    // A line as it stands: "FILE: 2 rows loaded, 0 skipped".
    void note(std::string_view text) const;
    // A line after the program's name: "sotoskop-lookup: stopping".
    void say(std::string_view text) const;

    const std::string& program() const { return m_program; }
    // The same program's messages into another sink.
    Log to(Sink sink) const { return Log(m_program, std::move(sink)); }

  private:
    std::string m_program;
    Sink m_sink;
};
