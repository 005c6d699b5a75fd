/*
 * Checks which blocks compare reports between two sets of registry rows, and how they are written
 * as CSV. Each case gives the rows before and after with the expected changes; the test compares
 * the list in order, then derives the three counters from that same list.
 */
#include "Changes.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace update {

// Lies in the namespace of BlockChange, outside the unnamed one, so that GoogleTest finds it by
// argument-dependent lookup and prints a failing block readably.
void PrintTo(const BlockChange& c, std::ostream* os) {
    *os << c.from << "-" << c.to << " '" << c.oldOperator << "' -> '" << c.newOperator << "'";
}

namespace {

using registry::Row;

struct ChangesCase {
    const char* name;
    registry::Rows before;
    registry::Rows after;
    std::vector<BlockChange> blocks;
};

void PrintTo(const ChangesCase& c, std::ostream* os) {
    *os << c.name;
}

class Compared : public testing::TestWithParam<ChangesCase> {};

TEST_P(Compared, GivesTheBlocksThatChanged) {
    const FileChanges changes = compare(GetParam().before, GetParam().after);
    EXPECT_EQ(changes.blocks, GetParam().blocks);
    std::size_t added = 0, removed = 0, changed = 0;
    for (const BlockChange& block : GetParam().blocks) {
        // An empty old operator marks a new block and an empty new one a block that is gone; each
        // comparison adds 0 or 1. "Split" thus expects 2 added, 1 removed and 0 changed.
        added += block.oldOperator.empty();
        removed += block.newOperator.empty();
        changed += !block.oldOperator.empty() && !block.newOperator.empty();
    }
    EXPECT_EQ(changes.added, added);
    EXPECT_EQ(changes.removed, removed);
    EXPECT_EQ(changes.changedOperator, changed);
}

const Row kA{"9160000000", "9160009999", "A", "Москва"};
const Row kB{"9160010000", "9160019999", "B", "Москва"};

// "Same" swaps the two rows to show that their order alone is no change. The case names become
// part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Changes, Compared,
    testing::Values(ChangesCase{"Same", {kA, kB}, {kB, kA}, {}},
                    ChangesCase{"OperatorChanged",
                                {kA, kB},
                                {kA, {"9160010000", "9160019999", "C", "Москва"}},
                                {{"9160010000", "9160019999", "B", "C", "Москва"}}},
                    // A block is known by its bounds: halves are new blocks, the whole one is gone.
                    ChangesCase{"Split",
                                {kA},
                                {{"9160000000", "9160004999", "A", "Москва"},
                                 {"9160005000", "9160009999", "A", "Москва"}},
                                {{"9160000000", "9160004999", "", "A", "Москва"},
                                 {"9160005000", "9160009999", "", "A", "Москва"},
                                 {"9160000000", "9160009999", "A", "", "Москва"}}},
                    // Where rows repeat a block, the first answers; the later ones change nothing.
                    ChangesCase{"RepeatedBlock",
                                {kA, {"9160000000", "9160009999", "X", "Москва"}},
                                {kA, {"9160000000", "9160009999", "Y", "Москва"}},
                                {}}),
    [](const testing::TestParamInfo<ChangesCase>& info) { return info.param.name; });

// The ten-digit bounds are split into a three-digit code and seven digits each. A field with a
// quote or a comma is quoted, inner quotes are doubled, and the missing new operator stays an
// empty field.
TEST(Changes, CsvQuotesWhatNeedsIt) {
    std::ostringstream out;
    writeChangesHeader(out);
    writeChanges({{"9160000000", "9160009999", "ПАО \"МТС\"", "", "Москва, область"}}, out);
    EXPECT_EQ(out.str(),
              "code,from,to,old_operator,new_operator,region\n"
              "916,0000000,0009999,\"ПАО \"\"МТС\"\"\",,\"Москва, область\"\n");
}

}  // namespace
}  // namespace update
