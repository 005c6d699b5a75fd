// The batch tool's reading, decoding and writing over arbitrary bytes: one answer per line,
// each the window's verdict for that line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "BuiltinLists.h"
#include "Cp1251.h"
#include "DirectoryAnswers.h"
#include "FuzzCheck.h"
#include "LinePump.h"
#include "ReferenceScan.h"

namespace {

directory::Directory* loadedDirectory() {
    auto* dir = new directory::Directory;
    const directory::StringList lists = directory::builtinLists();
    dir->LoadRanges(lists);
    dir->LoadLinks(lists);
    return dir;
}

Answerer& Batch() {
    static const DirectoryAnswers* source =
        new DirectoryAnswers(directory::Tables::loaded(directory::builtinLists()));
    static Answerer* batch = source->answerer(Format::Tsv).release();
    return *batch;
}

// A directory of its own, so that nothing the tool does to its directory can hide here.
directory::Directory& window() {
    static directory::Directory* dir = loadedDirectory();
    return *dir;
}

// The answer line the tool owes for one input line, from the window's own lookup.
std::string expected(std::string_view line) {
    std::string expected = reference::toolLine(window(), std::string(line));
    expected.pop_back();
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Batch();
    window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // Every byte of the code page survives the way out and back in.
    require(text::cp1251FromUtf8(text::utf8FromCp1251(input)) == input,
            "the code page round-trips through UTF-8");

    std::istringstream in(input);
    std::ostringstream out;
    answerLines(Batch(), in, out);
    const std::string answers = out.str();

    // Where no LF stands at all, CR ends the lines.
    const char end = input.find('\n') == std::string::npos && input.find('\r') != std::string::npos
                         ? '\r'
                         : '\n';
    const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), end)) +
                       (!input.empty() && input.back() != end ? 1 : 0);
    require(static_cast<std::size_t>(std::count(answers.begin(), answers.end(), '\n')) == lines,
            "one answer per input line");
    require(answers.empty() || answers.back() == '\n', "every answer ends its line");
    require(validUtf8(answers), "answers are UTF-8");

    // Line by line: LF ends a line, and a CR right before it belongs to the break.
    std::string_view rest = input;
    std::string_view given = answers;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find(end));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (end == '\n' && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view answer = given.substr(0, given.find('\n'));
        given.remove_prefix(answer.size() + 1);
        require(answer == expected(line), "each answer is the window's verdict for its line");
    }
    return 0;
}
