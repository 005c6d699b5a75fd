// The registry reader over arbitrary bytes: it never fails to finish, every row it gives is a
// well-formed block with UTF-8 texts, every skipped line lies in the file, a file read in
// pieces gives what it gives read whole, and the batch lookup over the rows answers as a plain
// walk of them.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "LinePump.h"
#include "NumberReader.h"
#include "Registry.h"
#include "RegistryAnswers.h"

namespace {

std::string neighbour(std::string_view number, int step) {
    const long long n = std::stoll(std::string(number)) + step;
    return std::to_string(n);
}

// The bytes as a file, for the reader of files: one file in memory, rewritten for each input.
std::string asFile(std::string_view bytes) {
    static const int fd = ::memfd_create("registry", MFD_CLOEXEC);
    require(fd >= 0 && ::ftruncate(fd, 0) == 0 &&
                ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "the input is written to a file");
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto registry = std::make_shared<registry::Registry>();
    const registry::FileReport report = registry->read(bytes);
    const std::span<const registry::Row> rows = registry->rows();

    require((report.outcome == registry::Outcome::Loaded) == (report.loaded > 0),
            "loaded exactly when a row was read");
    require(rows.size() == report.loaded, "every row read is handed back");
    {
        registry::Registry pieces;
        const std::size_t pieceSize = 1 + (size > 0 ? data[size - 1] % 32 : 0);
        const registry::FileReport inPieces =
            pieces.readFile(asFile(bytes), registry::Streams::Read, pieceSize);
        require(inPieces.outcome == report.outcome && inPieces.error == report.error &&
                    inPieces.skipped == report.skipped && inPieces.remarks == report.remarks &&
                    inPieces.loaded == report.loaded && std::ranges::equal(pieces.rows(), rows),
                "read in pieces, the same as read whole");
    }
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    std::size_t previous = 0;
    for (const registry::Problem& p : report.skipped) {
        require(p.line > previous && p.line <= lines, "skipped lines in order, in the file");
        require(p.reason.find('\n') == std::string::npos && validUtf8(p.reason),
                "a reason is one line of UTF-8");
        previous = p.line;
    }
    for (const registry::Row& r : rows) {
        require(r.from.size() == 10 && r.to.size() == 10 && isDigits(r.from) && isDigits(r.to),
                "bounds are ten digits");
        require(
            r.from.view().substr(0, 3) == r.to.view().substr(0, 3) && r.from.view() <= r.to.view(),
            "a block lies within its code, from before to");
        for (const std::string_view text : {r.operatorName, r.region, r.territory, r.taxNumber}) {
            require(validUtf8(text), "texts are UTF-8");
        }
    }
    if (rows.empty()) {
        return 0;
    }

    // Each row's ends and the numbers just outside them, answered by the tool and by a walk.
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < std::min<std::size_t>(rows.size(), 64); ++i) {
        for (const std::string_view bound : {rows[i].from.view(), rows[i].to.view()}) {
            for (const int step : {-1, 0, 1}) {
                const std::string n = neighbour(bound, step);
                // Numbers the plan holds: the first digit 3, 4, 8 or 9, and not 810, which is the
                // way abroad, whatever a row says.
                if (n.size() == 10 && std::string_view("3489").find(n[0]) != std::string::npos &&
                    !n.starts_with("810")) {
                    numbers.push_back(n);
                }
            }
        }
    }
    std::string input;
    for (const std::string& n : numbers) {
        input.append(n).push_back('\n');
    }
    std::istringstream in(input);
    std::ostringstream out;
    const RegistryAnswers source(registry);
    answerLines(*source.answerer(Format::Jsonl), in, out);
    const std::string answers = out.str();
    require(validUtf8(answers), "answers are UTF-8");
    std::istringstream lines_(answers);
    std::string line;
    for (const std::string& n : numbers) {
        require(static_cast<bool>(std::getline(lines_, line)), "one answer per number");
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const registry::Row& r) {
            return r.from.view() <= n && n <= r.to.view();
        });
        const std::string verdict(directory::verdictName(
            row == rows.end() ? directory::Verdict::NotFound : directory::Verdict::Found));
        require(line.starts_with("{\"verdict\":\"" + verdict + "\",\"number\":\"" + n + "\""),
                "the first row of a walk answers");
        if (row != rows.end()) {
            // The writer escapes, so compare the escaped form of the operator's first letters
            // only where there is nothing to escape.
            const std::string_view name = row->operatorName;
            if (std::none_of(name.begin(), name.end(), [](char c) {
                    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
                           c == 0x7F;
                })) {
                require(
                    line.find(",\"operator\":\"" + std::string(name) + "\",") != std::string::npos,
                    "the first row's operator answers");
            }
        }
    }
    return 0;
}
