// Times whole programs from outside, from start to exit, with their peak resident memory:
//   time_runs RUNS [--stdin FILE] PROGRAM [ARG...] [--vs PROGRAM_B [ARG...]]
// With --vs the two run in turn, A B A B ..., and their ratio is taken pair by pair, so that
// a drift in the machine's speed during the runs does not move it. Output goes nowhere.
// Prints one line of medians as JSON.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
};

Run runOnce(const std::vector<std::string>& command, const std::string& input) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "time_runs: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: time_runs RUNS [--stdin FILE] PROGRAM [ARG...] "
                     "[--vs PROGRAM_B [ARG...]]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::string input;
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::vector<std::string>* current = &a;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stdin" && i + 1 < argc && current->empty()) {
            input = argv[++i];
        } else if (arg == "--vs") {
            current = &b;
        } else {
            current->push_back(arg);
        }
    }
    if (a.empty()) {
        return 2;
    }
    // One run of each first, not counted, so that both start from a warm disk cache.
    runOnce(a, input);
    if (!b.empty()) {
        runOnce(b, input);
    }
    std::vector<double> secondsA, secondsB, ratios;
    std::vector<long> peakA, peakB;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a, input);
        secondsA.push_back(ra.seconds);
        peakA.push_back(ra.peakKb);
        if (!b.empty()) {
            const Run rb = runOnce(b, input);
            secondsB.push_back(rb.seconds);
            peakB.push_back(rb.peakKb);
            ratios.push_back(ra.seconds / rb.seconds);
        }
    }
    std::printf("{\"runs\": %d, \"seconds\": %.6f, \"peak_kb\": %ld", runs, median(secondsA),
                median(peakA));
    if (!b.empty()) {
        std::printf(", \"seconds_b\": %.6f, \"peak_kb_b\": %ld, \"ratio\": %.4f", median(secondsB),
                    median(peakB), median(ratios));
    }
    std::printf("}\n");
    return 0;
}
