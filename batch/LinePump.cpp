#include "LinePump.h"

#include <string>

namespace {

constexpr std::size_t kOutputBlock = 1 << 16;

void write(std::string& block, std::ostream& out) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    block.clear();
}

}  // namespace

void answerTexts(Answerer& answerer, std::span<const std::string_view> texts, std::ostream& out) {
    std::string block;
    answerer.header(block);
    for (const std::string_view text : texts) {
        answerer.answerTo(text, block);
        write(block, out);
        if (!out) {
            return;
        }
    }
    write(block, out);
}

void answerLines(Answerer& answerer, std::istream& in, std::ostream& out) {
    std::string block;
    block.reserve(kOutputBlock + 1024);
    answerer.header(block);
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
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        answerer.answerTo(line, block);
    }
    write(block, out);
    in.tie(tied);
}
