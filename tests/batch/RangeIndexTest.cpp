#include "RangeIndex.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "BuiltinLists.h"
#include "Cp1251.h"
#include "DirectoryAnswers.h"
#include "NumberOrder.h"
#include "ReferenceScan.h"

namespace {

using directory::Directory;

// The first containing row of each number, by the plain text rule.
std::map<std::string, int> firstRows(const Directory& d, const std::set<std::string>& numbers) {
    const std::vector<std::string> sorted(numbers.begin(), numbers.end());
    const std::vector<int> rows = reference::firstRows(d, sorted);
    std::map<std::string, int> result;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        result.emplace(sorted[i], rows[i]);
    }
    return result;
}

std::string numberText(long long n) {
    return std::to_string(n);
}

// Every row's first and last number and the numbers just outside them, where a run of the
// index begins or ends.
std::set<std::string> boundaryNumbers(const Directory& d) {
    std::set<std::string> numbers = {"9000000000", "9999999999"};
    for (int row = 0; row < d.rangeCount(); ++row) {
        for (const std::string_view bound :
             {d.ranges().NumFrom[row].view(), d.ranges().NumTo[row].view()}) {
            if (!directory::isNumberText(bound)) {
                continue;
            }
            const long long n = std::stoll(std::string(bound));
            for (const long long m : {n - 1, n, n + 1}) {
                if (directory::isNumberText(numberText(m))) {
                    numbers.insert(numberText(m));
                }
            }
        }
    }
    return numbers;
}

void expectSameAsScan(const Directory& d, const std::set<std::string>& numbers) {
    const RangeIndex index(rangeBounds(d.tables()));
    const std::vector<int> linkRows = firstLinkRows(d.tables());
    for (const auto& [number, row] : firstRows(d, numbers)) {
        ASSERT_EQ(index.firstRow(directory::numberIndex(number)), row) << number;
        if (row >= 0) {
            ASSERT_EQ(linkRows[static_cast<std::size_t>(row)], reference::firstLinkRow(d, row))
                << number;
        }
    }
}

void load(Directory& d, const std::string& ranges, const std::string& links) {
    directory::StringList list;
    list.add(0, ranges);
    list.add(1, links);
    d.LoadRanges(list);
    d.LoadLinks(list);
}

// Blocks inside, across and equal to earlier ones; a block that lies wholly in the shadow
// of others; a reversed block; rows whose bounds are not ten digits; a code other than 9xx;
// two link rows with one key.
TEST(RangeIndex, AgreesWithTheScanAtEveryBoundaryOfOverlappingRows) {
    Directory d;
    load(d,
         "912;0100000;0199999;A;R;1\n"
         "912;0150000;0299999;B;R;2\n"
         "912;0100000;0199999;C;R;3\n"
         "912;0120000;0130000;D;R;4\n"
         "912;0000000;0999999;E;R;5\n"
         "913;5000000;4000000;F;R;6\n"
         "913;500000;5999999;G;R;7\n"
         "913;5000000;59999999;H;R;8\n"
         "\n"
         "812;0000000;9999999;I;R;9\n"
         "999;9999990;9999999;J;R;10\n"
         "900;0000000;0000000;K;R;11\n",
         "B R;http://b.example/;;2\n"
         "E R;http://e1.example/;;5\n"
         "E R;http://e2.example/;;6\n");
    expectSameAsScan(d, boundaryNumbers(d));
    const RangeIndex index(rangeBounds(d.tables()));
    EXPECT_EQ(index.firstRow(directory::numberIndex("9120125000")), 0);
    EXPECT_EQ(index.firstRow(directory::numberIndex("9120250000")), 1);
    EXPECT_EQ(firstLinkRows(d.tables())[4], 1) << "the first of two link rows with one key";
}

// Rows in number order, as registry files list them, with now and then one listed again inside
// an earlier block or out of order: the index merges the ordered runs instead of sorting,
// and must answer as a walk of the rows does.
TEST(RangeIndex, AgreesWithTheWalkWhenTheRowsComeNearlyInOrder) {
    std::mt19937_64 random(16);
    std::vector<RangeIndex::Bounds> rows;
    std::uint64_t next = 3'000'000'000;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t size = 1 + random() % 1000;
        if (i % 500 == 250) {
            const std::uint64_t back = rows[random() % rows.size()].from;
            rows.push_back({back, back + size});  // again, inside an earlier block
        } else {
            rows.push_back({next, next + size});
            next += size + random() % 3;
        }
    }
    const RangeIndex index(rows);
    for (int n = 0; n < 4000; ++n) {
        const std::uint64_t number = 3'000'000'000 + random() % (next - 3'000'000'000 + 10);
        int walked = -1;
        for (std::size_t row = 0; row < rows.size() && walked < 0; ++row) {
            if (rows[row].from <= number && number < rows[row].toEnd) {
                walked = static_cast<int>(row);
            }
        }
        ASSERT_EQ(index.firstRow(number), walked) << number;
    }
}

TEST(RangeIndex, EmptyTablesHoldNoNumber) {
    const Directory d;
    const RangeIndex index(rangeBounds(d.tables()));
    EXPECT_EQ(index.firstRow(0), -1);
    EXPECT_EQ(index.firstRow(directory::kNumberCount - 1), -1);
}

class BuiltinIndex : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const directory::StringList lists = directory::builtinLists();
        s_directory = new Directory;
        s_directory->LoadRanges(lists);
        s_directory->LoadLinks(lists);
        s_answers = new std::shared_ptr<const AnswerSource>(directoryAnswersOf(lists));
    }
    static void TearDownTestSuite() {
        delete s_directory;
        delete s_answers;
    }
    static Directory* s_directory;
    static std::shared_ptr<const AnswerSource>* s_answers;
};

Directory* BuiltinIndex::s_directory = nullptr;
std::shared_ptr<const AnswerSource>* BuiltinIndex::s_answers = nullptr;

TEST_F(BuiltinIndex, AgreesWithTheScanAtEveryBoundaryAndOnRandomNumbers) {
    const Directory& d = *s_directory;
    const std::set<std::string> boundaries = boundaryNumbers(d);
    ASSERT_GT(boundaries.size(), 4u * 3000u);
    expectSameAsScan(d, boundaries);
    // The release benchmarks check a million of these; a sample keeps the test quick.
    std::mt19937_64 random(20101214);
    std::set<std::string> numbers;
    while (numbers.size() < 30000) {
        numbers.insert(numberText(9000000000 + static_cast<long long>(random() % 1000000000)));
    }
    expectSameAsScan(d, numbers);
}

// Texts as typed: boundary numbers in the forms the number pattern reads, inside words,
// several in one text; credit words and numbers in any case and form; near misses.
std::vector<std::string> textsAround(const std::set<std::string>& numbers) {
    std::vector<std::string> texts = {
        "",
        "abc",
        "Автор",
        "аВтОр",
        "ВИРОН",
        "вирон",
        "Viron",
        "vYrOn",
        "AUTHOR",
        "x author 9123456789",
        "9516273840",
        "8 951 627 38 40",
        "+7-903-741-92-65",
        "9037419266",
        "+7 (912) 345-67-89",
        "9- - -123456789",
        "91234     56789",
        "\xFF\xFE 9123456789",
        "ёЁ 9160000000",
        "99123456789",
        "91111111119222222222",
    };
    // A sample of the numbers is enough here: the index has met them all above; these check
    // the reading and writing around it.
    std::mt19937 random(7);
    for (const std::string& n : numbers) {
        if (random() % 4 != 0) {
            continue;
        }
        switch (random() % 5) {
            case 0:
                texts.push_back(n);
                break;
            case 1:
                texts.push_back("+7 " + n.substr(0, 3) + " " + n.substr(3, 3) + "-" +
                                n.substr(6, 2) + "-" + n.substr(8));
                break;
            case 2:
                texts.push_back("8" + n + "0");
                break;
            case 3:
                texts.push_back("тел. " + n + " и 9" + n.substr(1, 8));
                break;
            default:
                texts.push_back("9" + n.substr(0, 4) + " 99" + n);
                break;
        }
    }
    return texts;
}

TEST_F(BuiltinIndex, ToolLinesEqualTheWindowsLookup) {
    Directory& d = *s_directory;
    const std::vector<std::string> texts = textsAround(boundaryNumbers(d));
    std::string input;
    std::string expected;
    for (const std::string& text : texts) {
        input += text + "\n";
        expected += reference::toolLine(d, text);
    }
    // Line by line, so that a failure names its text.
    std::istringstream got(answerLinesOf(**s_answers, input));
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    for (const std::string& text : texts) {
        ASSERT_TRUE(std::getline(want, wantLine));
        ASSERT_TRUE(std::getline(got, gotLine)) << text;
        ASSERT_EQ(gotLine, wantLine) << text;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "more lines than texts";
}

}  // namespace
