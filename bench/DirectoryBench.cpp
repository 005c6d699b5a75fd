/*
 * Times the directory's start-up load and its parts, single lookups with different verdicts, and
 * the regular expression helpers. The lookup benchmarks share one Directory, loaded on first use,
 * and check the verdict once before timing. Allocations are measured as the difference of
 * allocationCount() around the timed loop. For lookups the figure is only reported, while a helper
 * that allocates at all in its loop is marked as an error.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "AllocationCounter.h"
#include "BuiltinLists.h"
#include "Directory.h"
#include "ReferenceScan.h"

namespace {

using directory::Directory;
using directory::Verdict;

// The whole start-up load: unpacking the built-in lists and filling both tables.
void BM_StartupLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A new Directory for each pass, so every load starts from an empty one; its destruction
        // falls inside the timed part too.
        Directory d;
        const directory::StringList lists = directory::builtinLists();
        d.LoadRanges(lists);
        d.LoadLinks(lists);
        benchmark::DoNotOptimize(d.TableCount());
    }
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond);

// Unpacks the lists on the first call and returns the same ones afterwards. The call inside must
// stay qualified: without the namespace it would call this function again while its static is
// still being initialised.
const directory::StringList& builtinLists() {
    static const directory::StringList lists = directory::builtinLists();
    return lists;
}

// Its parts, to show where the time goes.
void BM_Unpack(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(directory::builtinLists());
    }
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_LoadRanges(benchmark::State& state) {
    // Kept across the passes, so constructing and destroying it stays out of the time, unlike in
    // BM_StartupLoad.
    Directory d;
    for (auto _ : state) {
        d.LoadRanges(builtinLists());
        benchmark::DoNotOptimize(d.TableCount());
    }
}
BENCHMARK(BM_LoadRanges)->Unit(benchmark::kMillisecond);

void BM_LoadLinks(benchmark::State& state) {
    Directory d;
    for (auto _ : state) {
        d.LoadLinks(builtinLists());
        benchmark::DoNotOptimize(d.TableCount());
    }
}
BENCHMARK(BM_LoadLinks)->Unit(benchmark::kMillisecond);

// Loaded once, on first use, and never deleted, so no destructor runs for it at exit.
Directory& loadedDirectory() {
    static Directory* d = [] {
        auto* loaded = new Directory;
        loaded->LoadRanges(builtinLists());
        loaded->LoadLinks(builtinLists());
        return loaded;
    }();
    return *d;
}

// A number that only the last row holds, so the scan walks the whole table.
std::string lastRowNumber() {
    const Directory& d = loadedDirectory();
    const int last = d.rangeCount() - 1;
    // An earlier row may also hold one of the last row's bounds, and would then answer first. Each
    // bound is therefore checked with the reference scan, and the result is empty if neither
    // belongs to the last row alone.
    for (const std::string_view bound :
         {d.ranges().NumTo[last].view(), d.ranges().NumFrom[last].view()}) {
        if (reference::firstRow(d, bound) == last) {
            return std::string(bound);
        }
    }
    return {};
}

std::string numberInNoRange() {
    // Tries about 100,000 numbers spread over the billion. The step is no multiple of ten, so the
    // final digits vary as well. A gap narrower than the step can be passed over.
    for (std::uint64_t n = 9000000000; n <= 9999999999; n += 9973) {
        const std::string number = std::to_string(n);
        if (reference::firstRow(loadedDirectory(), number) < 0) {
            return number;
        }
    }
    return {};
}

// Names the case instead of carrying its text, because two of the texts can be found only once the
// directory is loaded. makeCase turns the name into text and verdict when the benchmark runs.
enum class Typed { LastRow, NoRange, NoNumber, CreditWord };

struct LookupCase {
    std::string text;
    Verdict expected;
};

LookupCase makeCase(Typed typed) {
    switch (typed) {
        case Typed::LastRow:
            return {lastRowNumber(), Verdict::Found};
        case Typed::NoRange:
            return {numberInNoRange(), Verdict::NotFound};
        case Typed::NoNumber:
            // Parentheses are no separators.
            return {"+7 (912) 345-67-89", Verdict::NoNumber};
        case Typed::CreditWord:
            // Windows-1251 bytes, one for each letter, so the text does not depend on this source
            // file's own encoding.
            return {"\xC0\xE2\xF2\xEE\xF0", Verdict::Credits};  // Автор
    }
    return {};
}

void BM_LookupNumber(benchmark::State& state, Typed typed) {
    Directory& d = loadedDirectory();
    const LookupCase c = makeCase(typed);
    // Checked outside the timed loop, so a case that no longer takes the intended path fails
    // instead of giving a misleading time.
    if (d.LookupNumber(c.text).Outcome != c.expected) {
        state.SkipWithError("unexpected verdict");
        return;
    }
    const std::size_t before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.LookupNumber(c.text));
    }
    // kAvgIterations divides by the number of passes: 3000 allocations over 1000 passes are shown
    // as 3.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_LookupNumber, last_range_row, Typed::LastRow)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupNumber, in_no_range, Typed::NoRange)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupNumber, no_number, Typed::NoNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupNumber, credit_word, Typed::CreditWord)->Unit(benchmark::kMicrosecond);

// The helpers' own work in the steady state must allocate nothing: what a call needs it
// keeps from the calls before.
template <typename Call>
void measureHelper(benchmark::State& state, Call call) {
    // This first call is not counted. It lets the helper's buffers grow to the size that the later
    // calls reuse.
    call();
    const std::size_t before = allocationCount();
    for (auto _ : state) {
        call();
    }
    const std::size_t allocations = allocationCount() - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (allocations != 0) {
        state.SkipWithError("the helper allocates in the steady state");
    }
}

const std::string kTyped = "+7 912 345-67-89, again 8 (903) 000 11 22";

void BM_RegexTest(benchmark::State& state) {
    directory::PerlRegEx pre;
    // Captured by reference, so every call uses the same PerlRegEx and whatever it keeps between
    // calls.
    measureHelper(state, [&] {
        benchmark::DoNotOptimize(pre.RegexTest(kTyped, directory::patterns::kKeyword));
        benchmark::DoNotOptimize(pre.RegexTest(kTyped, directory::patterns::kCredits));
    });
}
BENCHMARK(BM_RegexTest);

void BM_RegexExtract(benchmark::State& state) {
    directory::PerlRegEx pre;
    std::string number;
    std::string field;
    const std::string_view line = builtinLists().at(0)->lines.back();
    measureHelper(state, [&] {
        swallow(pre.RegexExtract(directory::patterns::kNumber,
                                 directory::patterns::kNumberReplacement, kTyped, number));
        // The capture takes the fifth field: from "912;0000000;0009999;10000;Name;" it is "Name".
        // The lazy .+? before it stops at the first semicolon that lets the rest match.
        swallow(pre.RegexExtract(R"(^\d{3};\d{7};\d{7};.+?;(.+?);)", R"(\1)", line, field));
        benchmark::DoNotOptimize(number);
        benchmark::DoNotOptimize(field);
    });
}
BENCHMARK(BM_RegexExtract);

void BM_RegexReplace(benchmark::State& state) {
    directory::PerlRegEx pre;
    std::string grouped;
    measureHelper(state, [&] {
        swallow(pre.RegexReplace("9123456789", directory::patterns::kGrouping,
                                 directory::patterns::kGroupingReplacement, grouped));
        benchmark::DoNotOptimize(grouped);
    });
}
BENCHMARK(BM_RegexReplace);

}  // namespace

BENCHMARK_MAIN();
