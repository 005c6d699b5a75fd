/*
 * Loads the same fixture files in two ways, straight from their paths and from bytes read
 * beforehand, and requires the same log lines, result, error text and rows from both. Each way has
 * its own registry and its own record, so neither can lend the other anything.
 */
#include "RegistryFiles.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kFixtures = SOTOSKOP_REGISTRY_FIXTURES;

struct ContentsCase {
    const char* name;
    std::vector<std::string> files;
};

void PrintTo(const ContentsCase& c, std::ostream* os) {
    *os << c.name;
}

// What loading said and gave.
struct Loading {
    std::vector<std::string> said;
    bool ok = false;
    std::string error;
    registry::Rows rows;
};

// The log keeps a reference to the vector, which must outlive it. Only the text of a line is
// recorded, not its kind.
Log recording(std::vector<std::string>& lines) {
    return Log("test", [&lines](std::string_view line, Log::Kind) { lines.emplace_back(line); });
}

class LoadingContents : public testing::TestWithParam<ContentsCase> {};

// Bytes kept and loaded later, elsewhere, must give exactly what loading the files gives.
TEST_P(LoadingContents, GivesTheRowsAndTheMessagesOfLoadingTheFiles) {
    std::vector<std::string> paths;
    for (const std::string& name : GetParam().files) {
        paths.push_back(kFixtures + "/" + name);
    }
    Loading direct;
    registry::Registry fromFiles;
    Result<std::vector<registry::LoadedFile>> loaded =
        registry::loadRegistryFiles(paths, fromFiles, recording(direct.said));
    direct.ok = loaded.ok();
    direct.error = loaded.status().message();
    direct.rows.assign(fromFiles.rows().begin(), fromFiles.rows().end());

    std::vector<registry::FileContents> kept;
    for (const std::string& path : paths) {
        // Nothing is checked at this point. A file that can't be read is kept like the others, and
        // its failure has to come out of loadRegistryContents in the same words as from a direct
        // load.
        kept.push_back(registry::readFileContents(path));
    }
    Loading later;
    registry::Registry fromContents;
    loaded = registry::loadRegistryContents(kept, fromContents, recording(later.said));
    later.ok = loaded.ok();
    later.error = loaded.status().message();
    later.rows.assign(fromContents.rows().begin(), fromContents.rows().end());

    EXPECT_EQ(later.said, direct.said);
    EXPECT_EQ(later.ok, direct.ok);
    EXPECT_EQ(later.error, direct.error);
    EXPECT_EQ(later.rows, direct.rows);
    // Two silent loads would also be equal, so at least one line must have been logged.
    EXPECT_FALSE(direct.said.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadingContents,
    testing::Values(ContentsCase{"RowsSkippedAndEncodings",
                                 {"def-9xx-2026.csv", "def-9xx-2012.csv"}},
                    ContentsCase{"MissingFile", {"def-9xx-2026.csv", "no-such-file.csv"}},
                    ContentsCase{"BinaryFile", {"picture.png", "def-9xx-2012.csv"}},
                    ContentsCase{"EmptyFile", {"empty.csv"}}),
    [](const testing::TestParamInfo<ContentsCase>& info) { return std::string(info.param.name); });

}  // namespace
