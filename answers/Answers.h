#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Format.h"
#include "NumberReader.h"

// One answer as values: the verdict, the number (ten digits, or empty where there is none)
// and the texts of the source's columns after it (UTF-8). Valid until the reader that gave it
// answers again.
struct Answer {
    directory::Verdict verdict = directory::Verdict::NoNumber;
    std::string_view number;
    // As many as the columns, or fewer where the verdict has no more.
    std::span<const std::string_view> values;
    // For Found, the source's row (below rows()) that the values come from: answers from one
    // row carry the same values, so a caller that keeps values may keep them once a row.
    // -1 otherwise.
    int row = -1;
    // Whether the values' texts last as long as the source, not only until the next answer:
    // a caller may then keep the views rather than copies.
    bool lasting = false;
};

// How many answers a text gets: one (the last number written in it), or one for every number
// of it, each with the text's line.
enum class Numbers { Last, All };

// One thread's reader of an answer source: the source's tables are shared, what one lookup
// works with is its own. One line of answer per text.
class Answerer {
  public:
    virtual ~Answerer() = default;

    // What opens the answers in this format: the CSV header row, or nothing.
    virtual void header(std::string& out) const = 0;
    // The answer to one text, as UTF-8, appended to `out` with its line break; characters
    // the source's code page lacks are looked up as '?'.
    virtual void answerTo(std::string_view utf8Text, std::string& out) = 0;
    // The same answer as values, for callers that write it in a form of their own.
    virtual Answer answer(std::string_view utf8Text) = 0;

    // Every answer of one text as values: one for each number written in it, in order, or one
    // NoNumber where it holds none. The built-in directory reads one number a text, as the
    // window does. Valid until the answerer answers again.
    virtual std::span<const Answer> answers(std::string_view utf8Text) = 0;
    // Those answers written, each with `line`, the text's place in its input (1-based): a
    // column after the others.
    virtual void allAnswersTo(std::string_view utf8Text, std::size_t line, std::string& out) = 0;
    // What opens answers written with their line: the CSV header row naming it, or nothing.
    virtual void headerWithLine(std::string& out) const = 0;
};

// What answers come from: made whole once, then only read, by any number of threads at once.
// Each thread asks for an answerer of its own, which must not outlive the source.
class AnswerSource {
  public:
    virtual ~AnswerSource() = default;

    virtual std::unique_ptr<Answerer> answerer(Format format) const = 0;
    // The rows the answers come from.
    virtual std::size_t rows() const = 0;
    // The names of the columns after the verdict and the number, as CSV's header and JSON
    // lines name them.
    virtual std::span<const std::string_view> columns() const = 0;
};
