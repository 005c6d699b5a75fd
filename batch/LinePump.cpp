#include "LinePump.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kOutputBlock = 1 << 16;

void write(std::string& block, std::ostream& out) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    block.clear();
}

// The answers to one text, the `line`th of its input.
void answer(Answerer& answerer, std::string_view text, std::size_t line, Numbers numbers,
            std::string& out) {
    if (numbers == Numbers::All) {
        answerer.allAnswersTo(text, line, out);
    } else {
        answerer.answerTo(text, out);
    }
}

void header(Answerer& answerer, Numbers numbers, std::string& out) {
    if (numbers == Numbers::All) {
        answerer.headerWithLine(out);
    } else {
        answerer.header(out);
    }
}

}  // namespace

void answerTexts(Answerer& answerer, std::span<const std::string_view> texts, std::ostream& out,
                 Numbers numbers) {
    std::string block;
    header(answerer, numbers, block);
    std::size_t line = 0;
    for (const std::string_view text : texts) {
        answer(answerer, text, ++line, numbers, block);
        write(block, out);
        if (!out) {
            return;
        }
    }
    write(block, out);
}

void answerLines(Answerer& answerer, std::istream& in, std::ostream& out, Numbers numbers) {
    std::string block;
    block.reserve(kOutputBlock + 1024);
    header(answerer, numbers, block);
    std::size_t lines = 0;
    // Answers wait in a block, not line by line; but whoever feeds the lines one at a time
    // gets each answer before the next line is waited for.
    std::ostream* const tied = in.tie(nullptr);
    std::streambuf* const source = in.rdbuf();
    std::string line;
    while (true) {
        if (!block.empty() &&
            (block.size() >= kOutputBlock || source == nullptr || source->in_avail() <= 0)) {
            write(block, out);
            out.flush();
            if (!out) {
                break;  // nobody takes the answers: reading on would be in vain
            }
        }
        if (!std::getline(in, line)) {
            break;
        }
        // An input with no LF at all whose lines end in CR is what a spreadsheet saves as
        // "Macintosh" text: its CRs end the lines.
        if (lines == 0 && in.eof() && line.find('\r') != std::string::npos) {
            std::string_view rest = line;
            while (!rest.empty()) {
                const std::string_view part = rest.substr(0, rest.find('\r'));
                answer(answerer, part, ++lines, numbers, block);
                rest.remove_prefix(std::min(rest.size(), part.size() + 1));
            }
            break;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        answer(answerer, line, ++lines, numbers, block);
    }
    write(block, out);
    in.tie(tied);
}
