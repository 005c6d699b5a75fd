/*
 * Cuts a request body that comes in pieces into lines and gathers their answers in m_answers,
 * where they stay until the sender clears them. feed() passes a line through the table, if there
 * is one, then to the lookup, which answerer() keeps on the source the request began with. A fault
 * is recorded inside the line callback and becomes an error naming the line once the splitter
 * returns.
 */
#include "AnswerStream.h"

#include "Limits.h"
#include "Sizes.h"
#include "Utf8.h"

namespace service {

AnswerStream::AnswerStream(Readers& readers, Format format, Numbers numbers,
                           std::optional<TableRows> table)
    : m_readers(readers),
      m_source(readers.source()),
      m_format(format),
      m_numbers(numbers),
      m_table(std::move(table)),
      m_lines(kBodyLineLimit) {
    if (m_table) {
        // The table's own header comes first.
    } else if (m_numbers == Numbers::All) {
        answerer().headerWithLine(m_answers);
    } else {
        answerer().header(m_answers);
    }
}

Status AnswerStream::feed(std::string_view piece, bool last) {
    Answerer& lookup = answerer();
    bool wellFormed = true;
    Status unreadable;
    const auto answer = [&](std::string_view line) {
        // After a fault the piece's other lines are neither answered nor counted, so m_lineNumber
        // still names the bad one below.
        if (!wellFormed || !unreadable) {
            return;
        }
        ++m_lineNumber;
        wellFormed = text::isUtf8(line);
        if (!wellFormed) {
            return;
        }
        if (m_table && m_lineNumber == 1) {
            unreadable = m_table->header(line, m_answers);
            // A Status is true when it holds no error, so this runs for a header that was
            // accepted.
            if (unreadable) {
                lookup.header(m_answers);
            }
        } else if (m_table) {
            const Result<std::string_view> text = m_table->row(line, m_answers);
            if (text) {
                lookup.answerTo(*text, m_answers);
            } else {
                unreadable = text.status();
            }
        } else if (m_numbers == Numbers::All) {
            lookup.allAnswersTo(line, m_lineNumber, m_answers);
        } else {
            lookup.answerTo(line, m_answers);
        }
    };
    const bool fits = m_lines.feed(piece, answer) && (!last || m_lines.finish(answer));
    if (!wellFormed) {
        return Status::error("line " + std::to_string(m_lineNumber) + " of the body is not UTF-8");
    }
    if (!unreadable) {
        return Status::error("line " + std::to_string(m_lineNumber) +
                             " of the body: " + unreadable.message());
    }
    if (!fits) {
        return Status::error("line " + std::to_string(m_lineNumber + 1) +
                             " of the body is longer than " + text::sizeInWords(kBodyLineLimit));
    }
    return {};
}

Answerer& AnswerStream::answerer() {
    if (m_own) {
        return *m_own;
    }
    if (m_readers.source() == m_source) {
        return m_readers.answerer(m_format);
    }
    // A reload has replaced the source: this reader is built once and kept.
    m_own = m_source->answers().answerer(m_format);
    return *m_own;
}

}  // namespace service
