#include <benchmark/benchmark.h>

#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BuiltinLists.h"
#include "DirectoryAnswers.h"
#include "GeneratedRegistry.h"
#include "GeneratedTexts.h"
#include "LinePump.h"
#include "Registry.h"
#include "RegistryAnswers.h"

namespace {

constexpr int kTexts = 1'000'000;

// Takes the answers and keeps nothing but their size.
class CountingSink : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
};

const std::string& generatedInput() {
    static const std::string input = [] {
        GeneratedTexts texts;
        std::string all;
        std::string text;
        for (int i = 0; i < kTexts; ++i) {
            texts.next(text);
            all.append(text).push_back('\n');
        }
        return all;
    }();
    return input;
}

// A million texts through the batch lookup, one line each, on one thread: reading, the
// lookup and the answers, without the terminal or the disk.
void BM_BatchLookup(benchmark::State& state) {
    const DirectoryAnswers source(directory::Tables::loaded(directory::builtinLists()));
    const std::unique_ptr<Answerer> answerer = source.answerer(Format::Tsv);
    const std::string& input = generatedInput();
    CountingSink sink;
    std::ostream out(&sink);
    std::size_t allocations = 0;
    for (auto _ : state) {
        std::istringstream in(input);
        const std::size_t before = allocationCount();
        answerLines(*answerer, in, out);
        allocations += allocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["allocs_per_text"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kTexts);
    state.counters["out_MB"] =
        static_cast<double>(sink.bytes) / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BatchLookup)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading a registry of so many rows from memory, to its rows: the time per row should not
// grow with the file.
void BM_RegistryRead(benchmark::State& state) {
    const std::string file = generatedRegistry(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        registry::Registry registry;
        const registry::FileReport report = registry.read(file);
        benchmark::DoNotOptimize(report.loaded);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_RegistryRead)->Arg(17'000)->Arg(170'000)->Unit(benchmark::kMillisecond);

// The million texts answered from a 17,000-row registry, as BM_BatchLookup does from the
// built-in directory.
void BM_RegistryLookup(benchmark::State& state) {
    auto registry = std::make_shared<registry::Registry>();
    benchmark::DoNotOptimize(registry->read(generatedRegistry(17'000)).loaded);
    const RegistryAnswers source(std::move(registry));
    const std::unique_ptr<Answerer> answerer = source.answerer(Format::Tsv);
    const std::string& input = generatedInput();
    CountingSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        std::istringstream in(input);
        answerLines(*answerer, in, out);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_RegistryLookup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
