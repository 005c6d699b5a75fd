// Writes texts with Russian numbers in them, each knowing its numbers, for measuring the reader
// of numbers against another: with no COUNT, every fixture number in every style and context;
// with COUNT, that many drawn at random from a fixed seed. One record a line: the family of
// its context, its numbers (ten digits each, space-separated) and the text, apart by the
// unit separator (0x1F), which no text holds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NumberTexts.h"

namespace {

void write(const number_texts::Text& t, std::string& line) {
    line.assign(t.family);
    line.push_back('\x1F');
    for (std::size_t k = 0; k < t.numbers.size(); ++k) {
        line.append(k == 0 ? "" : " ").append(t.numbers[k]);
    }
    line.push_back('\x1F');
    line.append(t.text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    if (argc < 2) {
        for (const number_texts::Text& t : number_texts::everyText()) {
            write(t, line);
        }
    } else {
        number_texts::Drawn drawn;
        const long count = std::strtol(argv[1], nullptr, 10);
        for (long i = 0; i < count; ++i) {
            write(drawn.next(), line);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
