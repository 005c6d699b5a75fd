#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Answers.h"
#include "CurrentSource.h"
#include "Format.h"
#include "Requests.h"
#include "Status.h"
#include "TableRows.h"

namespace service {

// The body of a POST's response: the answers to the request's lines, made as the pieces of its
// body come in and held until they are sent. They all come from the source that was current
// when the request began, though a reload may come while the body still streams in.
class AnswerStream {
  public:
    // Begins with what opens the answers in `format` (the CSV header row); `numbers`: the
    // last number of each line, or every number with the line's place.
    // With `table`, the body is a CSV table whose one column holds the numbers.
    AnswerStream(Readers& readers, Format format, Numbers numbers = Numbers::Last,
                 std::optional<TableRows> table = std::nullopt);

    Format format() const { return m_format; }
    // Made and not yet sent; the sender clears it.
    std::string& answers() { return m_answers; }

    // Answers the lines `piece` completes, and with `last` the one it leaves open. Stops at a
    // line that is not UTF-8 or longer than kBodyLineLimit and names it; the answers before
    // it stay.
    Status feed(std::string_view piece, bool last);
    // The lines answered so far.
    std::size_t lines() const { return m_lineNumber; }

  private:
    // The thread's own reader while the request's source is the current one, else one of the
    // request's own.
    Answerer& answerer();

    Readers& m_readers;
    const std::shared_ptr<const Source> m_source;
    std::unique_ptr<Answerer> m_own;
    const Format m_format;
    const Numbers m_numbers;
    std::optional<TableRows> m_table;
    LineSplitter m_lines;
    std::size_t m_lineNumber = 0;
    std::string m_answers;
};

}  // namespace service
