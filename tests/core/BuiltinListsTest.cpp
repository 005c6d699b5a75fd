#include "BuiltinLists.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <QResource>

#include <gtest/gtest.h>

#include "Cp1251.h"
#include "Directory.h"

namespace directory {
namespace {

std::string W(std::string_view utf8) {
    return Cp1251FromUtf8(utf8);
}

std::string ReadCommitted(const char* name) {
    std::ifstream in(std::string(SOTOSKOP_RESOURCES_DIR) + "/directory/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> fields;
    std::stringstream ss{std::string(line)};
    for (std::string f; std::getline(ss, f, ';');) {
        fields.push_back(f);
    }
    if (!line.empty() && line.back() == ';') {
        fields.emplace_back();
    }
    return fields;
}

long long Number(std::string_view digits) {
    return std::stoll(std::string(digits));
}

// DD.MM.YYYY as YYYYMMDD, so dates compare as numbers.
int DateKey(std::string_view date) {
    if (date.size() != 10 || date[2] != '.' || date[5] != '.') {
        return -1;
    }
    return std::stoi(std::string(date.substr(6, 4))) * 10000 +
           std::stoi(std::string(date.substr(3, 2))) * 100 +
           std::stoi(std::string(date.substr(0, 2)));
}

// How many lines must go for the rest to be in alphabetical order, letter case ignored.
int OutOfOrder(const std::vector<std::string_view>& lines) {
    std::vector<std::u32string> tails;
    for (const std::string_view line : lines) {
        std::u32string key;
        for (const char c : line.substr(0, line.find(';'))) {
            key.push_back(Cp1251ToUnicode(Cp1251ToLower(static_cast<unsigned char>(c))));
        }
        const auto at = std::upper_bound(tails.begin(), tails.end(), key);
        if (at == tails.end()) {
            tails.push_back(key);
        } else {
            *at = key;
        }
    }
    return static_cast<int>(lines.size() - tails.size());
}

class BuiltinDirectory : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_lists = new StringList(BuiltinLists());
        s_directory = new Directory;
        s_directory->LoadRanges(*s_lists);
        s_directory->LoadLinks(*s_lists);
    }
    static void TearDownTestSuite() {
        delete s_directory;
        delete s_lists;
    }
    static const std::vector<std::string_view>& RangeLines() { return s_lists->At(0)->Lines; }
    static const std::vector<std::string_view>& LinkLines() { return s_lists->At(1)->Lines; }
    static int RangeCount() { return s_directory->rangeCount(); }
    static const RangeTable& Ranges() { return s_directory->Ranges(); }
    static const LinkTable& Links() { return s_directory->Links(); }
    static std::string Key(int row) {
        return std::string(Ranges().Opsos[row].view()) + " " +
               std::string(Ranges().Region[row].view());
    }

    static inline StringList* s_lists = nullptr;
    static inline Directory* s_directory = nullptr;
};

TEST_F(BuiltinDirectory, ShipsExactlyTheCommittedLists) {
    const std::string ranges = BuiltinListText(0);
    const std::string links = BuiltinListText(1);
    // Compared whole but reported briefly: the lists are a quarter of a megabyte.
    EXPECT_TRUE(ranges == ReadCommitted("ranges.txt"));
    EXPECT_TRUE(links == ReadCommitted("links.txt"));
    EXPECT_EQ(ranges.size(), 273546u);
    EXPECT_EQ(links.size(), 45833u);
    for (const std::string* text : {&ranges, &links}) {
        EXPECT_TRUE(text->ends_with("\r\n"));
        EXPECT_EQ(text->find("\r\n\r\n"), std::string::npos) << "no blank line";
        EXPECT_EQ(std::count(text->begin(), text->end(), '\n'),
                  std::count(text->begin(), text->end(), '\r'))
            << "every line ends in CR LF";
    }
    EXPECT_EQ(RangeLines().size(), 3448u);
    EXPECT_EQ(LinkLines().size(), 429u);
    EXPECT_EQ(s_directory->rangeCount(), 3448);
    EXPECT_EQ(s_directory->linkCount(), 429);
}

TEST(BuiltinLists, AreStoredCompressed) {
    for (const char* path : {":/directory/ranges.txt", ":/directory/links.txt"}) {
        const QResource resource(QString::fromLatin1(path));
        ASSERT_TRUE(resource.isValid()) << path;
        EXPECT_NE(resource.compressionAlgorithm(), QResource::NoCompression) << path;
        EXPECT_LT(resource.size() * 3, resource.uncompressedSize()) << path;
    }
}

TEST_F(BuiltinDirectory, BlocksAndCoverage) {
    std::set<int> expectedCodes;
    for (const auto& [lo, hi] : {std::pair{901, 906},
                                 {908, 934},
                                 {936, 938},
                                 {950, 953},
                                 {960, 965},
                                 {967, 968},
                                 {980, 985},
                                 {987, 989},
                                 {997, 997}}) {
        for (int c = lo; c <= hi; ++c) {
            expectedCodes.insert(c);
        }
    }
    ASSERT_EQ(expectedCodes.size(), 58u);

    std::set<int> codes;
    std::map<int, std::vector<std::pair<long long, long long>>> blocks;
    int beginRound = 0, endRound = 0;
    long long smallest = 1LL << 40, largest = 0;
    std::set<std::string> largestKeys;
    for (int i = 0; i < RangeCount(); ++i) {
        const std::string_view from = Ranges().NumFrom[i].view(), to = Ranges().NumTo[i].view();
        ASSERT_EQ(from.size(), 10u) << i;
        ASSERT_EQ(to.size(), 10u) << i;
        ASSERT_LE(from, to) << i;
        const int code = std::stoi(std::string(from.substr(0, 3)));
        codes.insert(code);
        beginRound += from.ends_with("0000");
        endRound += to.ends_with("9999");
        const long long size = Number(to) - Number(from) + 1;
        smallest = std::min(smallest, size);
        if (size > largest) {
            largest = size;
            largestKeys.clear();
        }
        if (size == largest) {
            largestKeys.insert(std::string(from.substr(0, 3)) + " " + Key(i));
        }
        blocks[code].push_back({Number(from.substr(3)), Number(to.substr(3))});
    }
    EXPECT_EQ(codes, expectedCodes);
    EXPECT_EQ(beginRound, 3435);
    EXPECT_EQ(endRound, 3432);
    EXPECT_EQ(smallest, 1000);
    EXPECT_EQ(largest, 10000000);
    const std::string mts = W("ОАО \"Мобильные Телесистемы\" Москва");
    EXPECT_EQ(largestKeys, (std::set<std::string>{"916 " + mts, "985 " + mts}));

    long long covered = 0;
    int wholeCodes = 0, gaps = 0;
    for (auto& [code, list] : blocks) {
        std::sort(list.begin(), list.end());
        long long next = 0;  // first number not yet covered
        int codeGaps = 0;
        for (const auto& [lo, hi] : list) {
            if (lo > next) {
                ++codeGaps;
            }
            if (hi + 1 > next) {
                covered += hi + 1 - std::max(lo, next);
                next = hi + 1;
            }
        }
        codeGaps += next < 10000000 ? 1 : 0;
        wholeCodes += codeGaps == 0;
        gaps += codeGaps;
    }
    EXPECT_EQ(covered, 424213000);
    EXPECT_EQ(wholeCodes, 22);
    EXPECT_EQ(gaps, 368);
}

TEST_F(BuiltinDirectory, DatesAndOrder) {
    int earliest = 99999999, latest = 0, earliestLines = 0, undated = 0;
    for (int i = 0; i < RangeCount(); ++i) {
        const int d = DateKey(Ranges().RegDate[i].view());
        if (d < 0) {
            ++undated;
            EXPECT_TRUE(Ranges().RegDate[i].empty()) << i;
            continue;
        }
        earliest = std::min(earliest, d);
        latest = std::max(latest, d);
    }
    for (int i = 0; i < RangeCount(); ++i) {
        earliestLines += DateKey(Ranges().RegDate[i].view()) == earliest;
    }
    EXPECT_EQ(undated, 3) << "the three five-field lines";
    EXPECT_EQ(earliest, 19800101);
    EXPECT_EQ(earliestLines, 18);
    EXPECT_EQ(latest, 20101207);
    for (int i = 0; i < 143; ++i) {
        const int d = DateKey(Ranges().RegDate[i].view());
        EXPECT_TRUE(d >= 20100429 && d <= 20101207) << i;
        if (i < 3) {
            EXPECT_EQ(d, 20101207) << i;
        }
    }
    EXPECT_LT(DateKey(Ranges().RegDate[143].view()), 20100429)
        << "the newest block ends at line 143";

    // After the newest blocks, lines come grouped: each operator and region in one run.
    std::set<std::string> seen;
    std::string previous;
    for (int i = 143; i < RangeCount(); ++i) {
        const std::string key = Key(i);
        if (key != previous) {
            EXPECT_TRUE(seen.insert(key).second) << "key split into two runs at line " << i;
            previous = key;
        }
    }
}

TEST_F(BuiltinDirectory, OverlapsPutTheLaterRegistrationFirst) {
    int pairs = 0, shadowed = 0;
    for (int j = 0; j < RangeCount(); ++j) {
        bool inside = false;
        for (int i = 0; i < j; ++i) {
            const auto& r = Ranges();
            if (r.NumFrom[i].view() <= r.NumTo[j].view() &&
                r.NumFrom[j].view() <= r.NumTo[i].view()) {
                ++pairs;
                EXPECT_GT(DateKey(r.RegDate[i].view()), DateKey(r.RegDate[j].view()))
                    << "lines " << i << " and " << j;
                inside = inside || (r.NumFrom[i].view() <= r.NumFrom[j].view() &&
                                    r.NumTo[j].view() <= r.NumTo[i].view());
            }
        }
        shadowed += inside;
    }
    EXPECT_EQ(pairs, 43);
    EXPECT_EQ(shadowed, 5);
}

TEST_F(BuiltinDirectory, NamesAndFieldShapes) {
    std::map<std::string, int> operators;
    std::set<std::string> regions;
    int fiveField = 0, capitalS = 0;
    for (int i = 0; i < RangeCount(); ++i) {
        const std::vector<std::string> f = Split(RangeLines()[i]);
        if (f.size() == 5) {
            ++fiveField;
            continue;
        }
        ASSERT_EQ(f.size(), 6u) << i;
        // Nothing is cut by its column: the stored value is the whole field.
        EXPECT_EQ(Ranges().Opsos[i].view(), f[3]) << i;
        EXPECT_EQ(Ranges().Region[i].view(), f[4]) << i;
        EXPECT_EQ(Ranges().RegDate[i].view(), f[5]) << i;
        ++operators[f[3]];
        regions.insert(f[4]);
        capitalS += f[3] == W("ОАО \"Мобильные ТелеСистемы\"");
    }
    EXPECT_EQ(fiveField, 3);
    EXPECT_EQ(capitalS, 1);
    EXPECT_EQ(operators.size(), 130u);
    EXPECT_EQ(regions.size(), 83u);
    std::size_t longestOperator = 0, longestRegion = 0;
    for (const auto& [name, lines] : operators) {
        longestOperator = std::max(longestOperator, name.size());
    }
    for (const auto& name : regions) {
        longestRegion = std::max(longestRegion, name.size());
    }
    EXPECT_EQ(longestOperator, 49u);
    EXPECT_EQ(longestRegion, 31u);

    std::vector<std::pair<int, std::string>> bySize;
    for (const auto& [name, lines] : operators) {
        bySize.push_back({lines, name});
    }
    std::sort(bySize.rbegin(), bySize.rend());
    EXPECT_EQ(bySize[0], std::pair(1135, W("ОАО \"Вымпел-Коммуникации\"")));
    EXPECT_EQ(bySize[1], std::pair(717, W("ОАО \"Мобильные Телесистемы\"")));
    EXPECT_EQ(bySize[2], std::pair(195, W("ОАО \"Мегафон\" Кавказский филиал")));
}

TEST_F(BuiltinDirectory, LinkListProfile) {
    std::set<std::string> keys;
    std::map<int, int> logoLines;
    int site = 0, sms = 0, bare = 0, noLogo = 0, blankEnded = 0;
    std::size_t longestKey = 0, longestSite = 0, longestSms = 0;
    for (int i = 0; i < s_directory->linkCount(); ++i) {
        const std::vector<std::string> f = Split(LinkLines()[i]);
        ASSERT_EQ(f.size(), 4u) << i;
        blankEnded += f[0].ends_with(' ');
        const std::string_view key = Links().LinkName[i].view();
        EXPECT_TRUE(keys.insert(std::string(key)).second) << "duplicate key at " << i;
        EXPECT_EQ(Links().Link1[i].view(), f[1]) << i;
        EXPECT_EQ(Links().Link2[i].view(), f[2]) << i;
        EXPECT_EQ(Links().LogoIndex[i].view(), f[3]) << i;
        longestKey = std::max(longestKey, key.size());
        longestSite = std::max(longestSite, f[1].size());
        longestSms = std::max(longestSms, f[2].size());
        site += !f[1].empty();
        sms += !f[2].empty();
        EXPECT_FALSE(f[1].empty() && !f[2].empty()) << "SMS link without site link at " << i;
        bare += f[1].empty() && f[2].empty() && f[3].empty();
        noLogo += f[3].empty();
        if (!f[3].empty()) {
            ++logoLines[std::stoi(f[3])];
        }
    }
    EXPECT_EQ(keys.size(), 429u);
    EXPECT_EQ(longestKey, 76u);
    EXPECT_EQ(site, 371);
    EXPECT_EQ(sms, 315);
    EXPECT_EQ(longestSite, 58u);
    EXPECT_EQ(longestSms, 64u);
    EXPECT_EQ(bare, 26);
    EXPECT_EQ(noLogo, 28);
    EXPECT_EQ(blankEnded, 1);
    EXPECT_TRUE(keys.count(W("ОАО \"Мегафон\" 3G_Сибирский филиал Новосибирская область")));
    EXPECT_EQ(OutOfOrder(LinkLines()), 4);
    ASSERT_EQ(logoLines.size(), 31u);
    EXPECT_EQ(logoLines.begin()->first, 1);
    EXPECT_EQ(logoLines.rbegin()->first, 31);
    EXPECT_EQ(logoLines[7], 34);
    EXPECT_EQ(logoLines[9], 38);
}

TEST_F(BuiltinDirectory, RangeKeysAndLinkKeys) {
    std::map<std::string, int> rangeKeys;
    for (int i = 0; i < RangeCount(); ++i) {
        ++rangeKeys[Key(i)];
    }
    std::set<std::string> linkKeys;
    for (int i = 0; i < s_directory->linkCount(); ++i) {
        linkKeys.insert(std::string(Links().LinkName[i].view()));
    }
    EXPECT_EQ(rangeKeys.size(), 430u);
    std::set<std::string> unlinked;
    int busiest = 0;
    for (const auto& [key, lines] : rangeKeys) {
        if (!linkKeys.count(key)) {
            unlinked.insert(key);
        } else {
            busiest = std::max(busiest, lines);
        }
        EXPECT_LE(key.size(), 76u);
    }
    EXPECT_EQ(busiest, 76);
    ASSERT_EQ(unlinked.size(), 5u);
    int blankEnded = 0;
    for (const auto& key : unlinked) {
        blankEnded += key.ends_with(' ');
    }
    EXPECT_EQ(blankEnded, 3) << "the three five-field lines";
    EXPECT_TRUE(std::any_of(unlinked.begin(), unlinked.end(), [](const std::string& k) {
        return k.starts_with(W("ОАО \"Мобильные ТелеСистемы\" "));
    }));
    EXPECT_TRUE(unlinked.count(W("ЗАО \"Нижегородская Сотовая Связь\" Ульяновская область")));
    int orphans = 0;
    for (const auto& key : linkKeys) {
        orphans += !rangeKeys.count(key);
    }
    EXPECT_EQ(orphans, 4);
}

TEST_F(BuiltinDirectory, KnownNumbers) {
    const struct {
        const char* number;
        const char* opsos;
        const char* region;
        const char* date;
    } cases[] = {
        {"9011472000", nullptr, "Калужская область", "09.11.2010"},
        {"9011476000", nullptr, "Ульяновская область", "04.10.1999"},
        {"9014845555", "Верхневолжский филиал ОАО \"ЦентрТелеком\"", "Костромская область",
         nullptr},
        {"9160000000", "ОАО \"Мобильные Телесистемы\"", "Москва", nullptr},
        {"9851234567", "ОАО \"Мобильные Телесистемы\"", "Москва", nullptr},
        {"9019675555", "ЗАО \"Дельта Телеком\" Псковская область", "", ""},
        {"9538300000", "ЗАО \"Енисейтелеком\"", "Красноярский край", "08.10.2010"},
        {"9538569999", "ЗАО \"Енисейтелеком\"", "Красноярский край", "08.10.2010"},
    };
    for (const auto& c : cases) {
        const LookupResult r = s_directory->LookupNumber(c.number);
        ASSERT_EQ(r.Outcome, Verdict::Found) << c.number;
        if (c.opsos) {
            EXPECT_EQ(r.Opsos, W(c.opsos)) << c.number;
        }
        if (c.region) {
            EXPECT_EQ(r.Region, W(c.region)) << c.number;
        }
        if (c.date) {
            EXPECT_EQ(r.Date, W(c.date)) << c.number;
        }
    }
    EXPECT_EQ(s_directory->LookupNumber("9001234567").Outcome, Verdict::NotFound);
    EXPECT_FALSE(s_directory->LookupNumber("9019675555").LinkFound);

    const LookupResult yenisei = s_directory->LookupNumber("9538400000");
    EXPECT_TRUE(yenisei.LinkFound);
    EXPECT_FALSE(yenisei.Link1.empty());
    EXPECT_FALSE(yenisei.Link2.empty());
    EXPECT_EQ(yenisei.LogoIndex, "10");

    int at9120100000 = 0;
    for (int i = 0; i < RangeCount(); ++i) {
        at9120100000 += Ranges().NumFrom[i].view() == "9120100000";
    }
    EXPECT_EQ(at9120100000, 2);
}

TEST_F(BuiltinDirectory, LogoNumbersBelongToTheirOperators) {
    for (int i = 0; i < s_directory->linkCount(); ++i) {
        const std::string_view key = Links().LinkName[i].view();
        const std::string_view logo = Links().LogoIndex[i].view();
        if (key.starts_with(W("ОАО \"Вымпел-Коммуникации\" "))) {
            EXPECT_EQ(logo, "1") << i;
        }
        if (key.starts_with(W("ОАО \"Мобильные Телесистемы\" "))) {
            EXPECT_EQ(logo, "2") << i;
        }
        if (key.starts_with(W("ОАО \"Мегафон\" "))) {
            EXPECT_EQ(logo, "3") << i;
        }
        if (logo == "1") {
            EXPECT_TRUE(key.starts_with(W("ОАО \"Вымпел-Коммуникации\" "))) << i;
        }
    }
}

}  // namespace
}  // namespace directory
