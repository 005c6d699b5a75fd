#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Cp1251.h"
#include "FileBytes.h"
#include "LineReader.h"
#include "Registry.h"
#include "RegistryFiles.h"

namespace {

using registry::Outcome;

std::string tempPath(const std::string& name) {
    return testing::TempDir() + name + "_" + std::to_string(getpid());
}

// A pipe in the file system, fed by a writer that stops once the reader has gone.
class Fifo {
  public:
    explicit Fifo(const std::string& name) : m_path(tempPath(name)) {
        ::unlink(m_path.c_str());
        EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    }
    ~Fifo() {
        if (m_writer.joinable()) {
            m_writer.join();
        }
        ::unlink(m_path.c_str());
    }
    // Writes `head`, then `piece` again and again, up to `limit` bytes, then ends the stream.
    void feed(std::string piece, std::size_t limit, std::string head = {}) {
        m_writer = std::thread([this, piece = std::move(piece), limit, head = std::move(head)] {
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            if (fd >= 0 &&
                ::write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size())) {
                ::close(fd);
                return;
            }
            for (std::size_t written = 0; fd >= 0 && written < limit;) {
                const ssize_t n = ::write(fd, piece.data(), piece.size());
                if (n <= 0) {
                    break;  // the reader has stopped reading
                }
                written += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
    }
    const std::string& path() const { return m_path; }

  private:
    std::string m_path;
    std::thread m_writer;
};

class RegistryFile : public testing::Test {
  protected:
    // A writer whose reader has gone gets an error, not the signal that would end the test.
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(RegistryFile, EndlessZerosFromAStreamAreRefusedAtTheirFirstBlock) {
    Fifo zeros("zeros");
    zeros.feed(std::string(1 << 16, '\0'), std::size_t{4} << 30);
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(zeros.path());
    EXPECT_EQ(report.outcome, Outcome::NotText);
    EXPECT_EQ(report.error, "not a text file");
}

TEST_F(RegistryFile, AStreamOfRowsIsReadToItsEnd) {
    Fifo rows("rows");
    const std::string row = text::cp1251FromUtf8("916;0000000;0000009;10;Оп;Москва\n");
    rows.feed(row, row.size() * 1000);
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(rows.path());
    EXPECT_EQ(report.outcome, Outcome::Loaded);
    EXPECT_EQ(report.loaded, 1000u);
    EXPECT_EQ(registry.rows().front().operatorName, "Оп");
}

TEST_F(RegistryFile, WhereNothingMayWaitAStreamIsRefusedUnopened) {
    const Fifo nobody("nobody");
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(nobody.path(), registry::Streams::Refuse);
    EXPECT_EQ(report.outcome, Outcome::CannotOpen);
    EXPECT_EQ(report.error, "not a regular file");
}

TEST_F(RegistryFile, ALineBeyondAnyRowsLengthStopsTheReading) {
    Fifo line("line");
    line.feed(std::string(1 << 16, 'x'), std::size_t{64} << 20, "916;0000000;0000009;10;A;R\n");
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(line.path());
    EXPECT_EQ(report.outcome, Outcome::NotText);
    EXPECT_EQ(report.error, "line 2 is longer than 1 MiB: not a registry file");
}

TEST_F(RegistryFile, AFileBeyondAnyRegistrysSizeIsRefusedUnread) {
    const std::string path = tempPath("huge.csv");
    { std::ofstream(path) << "916;0000000;0000009;10;A;R\n"; }
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(registry::kLargestFile + 1)), 0);
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(path);
    ::unlink(path.c_str());
    EXPECT_EQ(report.outcome, Outcome::NotText);
    EXPECT_EQ(report.error, "larger than 256 MiB: not a registry file");
}

TEST_F(RegistryFile, LinesInTheOtherEncodingAreNamed) {
    registry::Registry registry;
    const registry::FileReport utf8 =
        registry.read("916;0000000;0000009;10;Оп;Москва\n" +
                      text::cp1251FromUtf8("916;0000010;0000019;10;Второй;Казань\n"));
    EXPECT_EQ(utf8.remarks,
              (std::vector<registry::Problem>{{2, "not valid UTF-8; read as Windows-1251"}}));
    const registry::FileReport windows =
        registry.read(text::cp1251FromUtf8("916;0000000;0000009;10;Оп;Москва\n"
                                           "916;0000020;0000029;10;Третий;Пермь\n") +
                      "916;0000010;0000019;10;Второй;Казань\n");
    EXPECT_EQ(windows.remarks,
              (std::vector<registry::Problem>{{3, "read as UTF-8, unlike the rest of the file"}}));
}

// The pieces are whole lines that make the file again, each knowing its first line, the last
// one alone marked last; rewound, the file comes again.
TEST_F(RegistryFile, AFileInPiecesComesAsWholeLines) {
    const std::string path = tempPath("pieces.csv");
    std::string content;
    for (int i = 0; i < 50; ++i) {
        content += "916;" + std::to_string(1000000 + i) + ";" + std::to_string(1000000 + i) +
                   ";1;Оператор;Москва\n";
    }
    content += "916;2000000;2000000;1;Без конца строки;Москва";
    { std::ofstream(path, std::ios::binary) << content; }
    registry::LineReader reader(path, registry::Streams::Read, 100);
    EXPECT_EQ(reader.size(), content.size());
    std::string joined;
    int pieces = 0;
    int lasts = 0;
    for (std::string_view piece; reader.next(piece); ++pieces) {
        EXPECT_TRUE(reader.last() || piece.ends_with('\n'));
        EXPECT_EQ(reader.line(),
                  1 + static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '\n')));
        lasts += reader.last();
        joined += piece;
    }
    EXPECT_EQ(reader.outcome(), Outcome::Loaded);
    EXPECT_GT(pieces, 10);
    EXPECT_EQ(lasts, 1);
    EXPECT_EQ(joined, content);

    ASSERT_TRUE(reader.rewind());
    std::string again;
    EXPECT_TRUE(reader.rest(again));
    EXPECT_EQ(again, content);
    ::unlink(path.c_str());
}

// Read whole, as bytes kept to be read elsewhere: the file as it is, or why not.
TEST_F(RegistryFile, ABytesReadingGivesTheWholeFileOrWhyNot) {
    const std::string path = tempPath("whole.csv");
    const std::string content = "916;0000000;0000009;10;A;R\n916;0000010;0000019;10;B;R";
    { std::ofstream(path, std::ios::binary) << content; }
    const registry::FileBytes file = registry::readFileBytes(path);
    ::unlink(path.c_str());
    EXPECT_EQ(file.outcome, Outcome::Loaded);
    EXPECT_EQ(file.bytes, content);
    const registry::FileBytes missing = registry::readFileBytes(path);
    EXPECT_EQ(missing.outcome, Outcome::CannotOpen);
    EXPECT_TRUE(missing.bytes.empty());
}

// A spreadsheet's "Macintosh" CSV ends its lines in CR alone: refused with a reason that says
// so, small or beyond a line's length, where a CR LF file cut short after its CR is read.
TEST_F(RegistryFile, LinesEndedByCrAloneAreNamed) {
    const std::string row = "916;0000000;0000009;10;A;R\r";
    std::string large;
    while (large.size() <= registry::kLongestLine) {
        large += row;
    }
    for (const std::string& content : {row + row, large}) {
        const std::string path = tempPath("mac.csv");
        { std::ofstream(path, std::ios::binary) << content; }
        registry::Registry registry;
        const registry::FileReport report = registry.readFile(path);
        ::unlink(path.c_str());
        EXPECT_EQ(report.outcome, Outcome::NotText) << content.size();
        EXPECT_EQ(report.error,
                  "its lines end in CR alone (a spreadsheet's Macintosh CSV): save it with LF or "
                  "CR LF line ends");
    }
    const std::string path = tempPath("cut.csv");
    { std::ofstream(path, std::ios::binary) << row; }
    registry::Registry registry;
    EXPECT_EQ(registry.readFile(path).outcome, Outcome::Loaded);
    ::unlink(path.c_str());
}

// Rows read from the first pieces go when a later one shows the file is no registry.
TEST_F(RegistryFile, AFileRefusedAfterItsFirstPiecesAddsNoRows) {
    const std::string path = tempPath("long.csv");
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            out << "916;" << 1000000 + i << ";" << 1000000 + i << ";1;A;R\n";
        }
        out << std::string(2 * registry::kLongestLine, 'x') << "\n";
    }
    registry::Registry registry;
    const registry::FileReport report = registry.readFile(path, registry::Streams::Read, 64);
    ::unlink(path.c_str());
    EXPECT_EQ(report.outcome, Outcome::NotText);
    EXPECT_EQ(report.error, "line 101 is longer than 1 MiB: not a registry file");
    EXPECT_TRUE(registry.rows().empty());
}

}  // namespace

namespace {

using namespace std::chrono_literals;

struct Said {
    std::vector<std::string> lines;
    Log log() {
        return Log("tool", [this](std::string_view line, Log::Kind) { lines.emplace_back(line); });
    }
};

// A file another program is still writing is read only once it has been left alone; one that
// never is, is refused; one written long ago is read at once, without a word.
TEST(Quiet, AFileIsReadOnlyOnceItHasBeenLeftAlone) {
    const registry::QuietRule rule{.quiet = 400ms, .bound = 20s};
    const std::string path = tempPath("quiet.csv");
    std::ofstream(path) << "916;0000000;0000009;10;A;R\n";

    Said old;
    timespec past[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry::awaitQuiet(path, old.log(), rule).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - before, rule.quiet);
    EXPECT_TRUE(old.lines.empty());

    // Written again 0.2 s after the wait began: the quiet counts from then.
    Said fresh;
    std::ofstream(path) << "916;0000000;0000009;10;A;R\n";
    std::thread writer([&] {
        std::this_thread::sleep_for(200ms);
        std::ofstream(path, std::ios::app) << "917;0000000;0000009;10;A;R\n";
    });
    const auto waited = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry::awaitQuiet(path, fresh.log(), rule).ok());
    EXPECT_GE(std::chrono::steady_clock::now() - waited, 200ms + rule.quiet);
    writer.join();
    ASSERT_EQ(fresh.lines.size(), 1u);
    EXPECT_NE(fresh.lines[0].find(path + ": written in the last 0.4 s"), std::string::npos)
        << fresh.lines[0];

    // Its time ahead of the clock: watched, not trusted.
    timespec ahead[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ahead, 0), 0);
    const auto watched = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry::awaitQuiet(path, fresh.log(), rule).ok());
    EXPECT_GE(std::chrono::steady_clock::now() - watched, rule.quiet);

    // Never left alone: refused once the bound has passed, and the loader names it.
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done) {
            std::ofstream(path, std::ios::app) << "918;0000000;0000009;10;A;R\n";
            std::this_thread::sleep_for(50ms);
        }
    });
    Said refused;
    registry::Registry registry;
    const auto loaded = registry::loadRegistryFiles({path}, registry, refused.log(),
                                                    registry::Streams::Read, {400ms, 1500ms});
    done = true;
    busy.join();
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.status().message().find("still being written after 1.5 s"), std::string::npos)
        << loaded.status().message();
    EXPECT_TRUE(registry.rows().empty());
    std::remove(path.c_str());
}

}  // namespace
