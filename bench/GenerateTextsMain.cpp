// Writes the benchmark texts, one per line, for timing the batch tool from outside: COUNT of
// them (default 1,000,000), mobile numbers, or numbers of every kind with "plan".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GeneratedTexts.h"

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1'000'000;
    const bool plan = argc > 2 && std::string(argv[2]) == "plan";
    GeneratedTexts texts(2010, plan ? GeneratedTexts::Mix::WholePlan : GeneratedTexts::Mix::Mobile);
    std::string text;
    for (long i = 0; i < count; ++i) {
        texts.next(text);
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
