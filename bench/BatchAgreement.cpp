// The batch tool's index against the window's walk over the built-in directory, at a scale
// the tests leave out: every boundary of every row, a million random numbers, and a million
// generated texts answered both ways. Prints what it compared, as JSON; exits 1 on any
// difference.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BuiltinLists.h"
#include "Cp1251.h"
#include "Directory.h"
#include "DirectoryAnswers.h"
#include "GeneratedTexts.h"
#include "LinePump.h"
#include "NumberOrder.h"
#include "RangeIndex.h"
#include "ReferenceScan.h"

namespace {

using directory::Directory;

constexpr int kRandomNumbers = 1'000'000;
constexpr int kTexts = 1'000'000;

}  // namespace

int main() {
    const directory::StringList lists = directory::builtinLists();
    Directory d;
    d.LoadRanges(lists);
    d.LoadLinks(lists);
    const RangeIndex index(rangeBounds(d.tables()));
    const std::vector<int> linkRows = firstLinkRows(d.tables());

    std::vector<std::string> numbers;
    for (int row = 0; row < d.rangeCount(); ++row) {
        // Bounds that are not number texts are left out before std::stoll, which throws on text
        // without digits.
        for (const std::string_view bound :
             {d.ranges().NumFrom[row].view(), d.ranges().NumTo[row].view()}) {
            if (directory::isNumberText(bound)) {
                const long long n = std::stoll(std::string(bound));
                // An index that is off by one shows only at the edges. A bound of 9120000000 gives
                // 9119999999, 9120000000 and 9120000001.
                for (const long long m : {n - 1, n, n + 1}) {
                    numbers.push_back(std::to_string(m));
                }
            }
        }
    }
    // Taken before filtering and before duplicates go, so it counts the candidates made from
    // bounds, not the distinct numbers compared.
    const std::size_t boundaries = numbers.size();
    // The seed is fixed and the standard defines this generator's output, so every run draws the
    // same numbers. Each is ten digits long and starts with 9.
    std::mt19937_64 random(20101214);
    for (int i = 0; i < kRandomNumbers; ++i) {
        numbers.push_back(std::to_string(9000000000 + random() % 1000000000));
    }
    // Stepping by one can leave the accepted form, so the neighbours are tested here as well.
    std::erase_if(numbers, [](const std::string& n) { return !directory::isNumberText(n); });
    // std::unique removes only adjacent duplicates, hence the sort. From the next step on numbers
    // must not change, because rows[i] belongs to numbers[i].
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const std::vector<int> rows = reference::firstRows(d, numbers);
    std::size_t numberDifferences = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int row = index.firstRow(directory::numberIndex(numbers[i]));
        // A negative row means that no range holds the number. The test of row >= 0 keeps it from
        // being used as an index into linkRows.
        if (row != rows[i] || (row >= 0 && linkRows[static_cast<std::size_t>(row)] !=
                                               reference::firstLinkRow(d, row))) {
            // Every difference is counted, but only the first five are printed.
            if (++numberDifferences <= 5) {
                std::fprintf(stderr, "differs: %s\n", numbers[i].c_str());
            }
        }
    }

    GeneratedTexts texts;
    std::string text;
    std::string input;
    std::vector<std::string> expected;
    for (int i = 0; i < kTexts; ++i) {
        texts.next(text);
        input.append(text).push_back('\n');
        expected.push_back(reference::toolLine(d, text));
    }
    std::istringstream in(input);
    std::ostringstream out;
    // Loads tables of its own from the same lists, so the tool's path does not lean on d.
    const DirectoryAnswers source(directory::Tables::loaded(lists));
    answerLines(*source.answerer(Format::Tsv), in, out);
    std::istringstream answers(out.str());
    std::size_t textDifferences = 0;
    std::string answer;
    for (const std::string& line : expected) {
        // getline drops the newline that the expected line still carries, so it is put back. An
        // answer that is missing altogether counts as a difference too.
        if (!std::getline(answers, answer) || answer + "\n" != line) {
            ++textDifferences;
        }
    }

    std::printf(
        "{\"numbers\": %zu, \"boundary_numbers\": %zu, \"numbers_differing\": %zu, "
        "\"texts\": %d, \"texts_differing\": %zu}\n",
        numbers.size(), boundaries, numberDifferences, kTexts, textDifferences);
    return numberDifferences == 0 && textDifferences == 0 ? 0 : 1;
}
