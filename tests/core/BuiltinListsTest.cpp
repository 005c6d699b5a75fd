#include "BuiltinLists.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    return first == std::string_view::npos
               ? std::string()
               : std::string(text.substr(first, text.find_last_not_of(" \t\r") + 1 - first));
}

// The figures the lists show, from the table that the generator and its checker read too.
class Profile {
  public:
    Profile() {
        std::ifstream in(std::string(SOTOSKOP_RESOURCES_DIR) + "/directory/profile.txt");
        for (std::string line; std::getline(in, line);) {
            const std::size_t equals = line.find('=');
            if (!line.starts_with('#') && equals != std::string::npos) {
                m_values[Trim(std::string_view(line).substr(0, equals))] =
                    Trim(std::string_view(line).substr(equals + 1));
            }
        }
    }

    template <typename T = int>
    T Number(const std::string& name) const {
        const std::string& value = Value(name);
        return static_cast<T>(value.empty() ? -1 : std::stoll(value));
    }

    std::vector<int> Numbers(const std::string& name) const {
        std::vector<int> numbers;
        std::istringstream in(Value(name));
        for (int n; in >> n;) {
            numbers.push_back(n);
        }
        return numbers;
    }

    // "901-906 997": every code from 901 to 906, and 997.
    std::set<int> Codes(const std::string& name) const {
        std::set<int> codes;
        std::istringstream in(Value(name));
        for (std::string item; in >> item;) {
            const std::size_t dash = item.find('-');
            const int first = std::stoi(item.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
            for (int code = first; code <= last; ++code) {
                codes.insert(code);
            }
        }
        return codes;
    }

    // In the lists' code page.
    std::string Text(const std::string& name) const { return W(Value(name)); }

    std::vector<std::string> Texts(const std::string& name) const {
        std::vector<std::string> texts;
        std::stringstream ss(Value(name));
        for (std::string t; std::getline(ss, t, ';');) {
            texts.push_back(W(Trim(t)));
        }
        return texts;
    }

    // A line written as the lists write it, split at its separators, in their code page.
    std::vector<std::string> Fields(const std::string& name) const { return Split(Text(name)); }

    int Date(const std::string& name) const { return DateKey(Value(name)); }

  private:
    const std::string& Value(const std::string& name) const {
        static const std::string none;
        const auto at = m_values.find(name);
        if (at == m_values.end()) {
            ADD_FAILURE() << "profile.txt has no figure " << name;
            return none;
        }
        return at->second;
    }

    std::map<std::string, std::string> m_values;
};

const Profile& Expected() {
    static const Profile profile;
    return profile;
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
        std::string key;
        return linkKey(Ranges().Opsos[row].view(), Ranges().Region[row].view(), key);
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
    EXPECT_EQ(ranges.size(), Expected().Number<std::size_t>("range_bytes"));
    EXPECT_EQ(links.size(), Expected().Number<std::size_t>("link_bytes"));
    for (const std::string* text : {&ranges, &links}) {
        EXPECT_TRUE(text->ends_with("\r\n"));
        EXPECT_EQ(text->find("\r\n\r\n"), std::string::npos) << "no blank line";
        EXPECT_EQ(std::count(text->begin(), text->end(), '\n'),
                  std::count(text->begin(), text->end(), '\r'))
            << "every line ends in CR LF";
    }
    EXPECT_EQ(RangeLines().size(), Expected().Number<std::size_t>("range_lines"));
    EXPECT_EQ(LinkLines().size(), Expected().Number<std::size_t>("link_lines"));
    EXPECT_EQ(s_directory->rangeCount(), Expected().Number("range_lines"));
    EXPECT_EQ(s_directory->linkCount(), Expected().Number("link_lines"));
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
    const std::set<int> expectedCodes = Expected().Codes("codes");
    ASSERT_EQ(expectedCodes.size(), Expected().Number<std::size_t>("code_count"));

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
    EXPECT_EQ(beginRound, Expected().Number("blocks_from_0000"));
    EXPECT_EQ(endRound, Expected().Number("blocks_to_9999"));
    EXPECT_EQ(smallest, Expected().Number<long long>("smallest_block"));
    EXPECT_EQ(largest, Expected().Number<long long>("largest_block"));
    const std::string owner =
        Expected().Text("whole_code_operator") + " " + Expected().Text("whole_code_region");
    std::set<std::string> wholeCodeKeys;
    for (const int code : Expected().Numbers("whole_code_lines")) {
        wholeCodeKeys.insert(std::to_string(code) + " " + owner);
    }
    EXPECT_EQ(largestKeys, wholeCodeKeys);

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
    EXPECT_EQ(covered, Expected().Number<long long>("numbers_covered"));
    EXPECT_EQ(wholeCodes, Expected().Number("codes_covered_whole"));
    EXPECT_EQ(gaps, Expected().Number("uncovered_stretches"));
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
    EXPECT_EQ(undated, Expected().Number("five_field_lines")) << "the five-field lines";
    EXPECT_EQ(earliest, Expected().Date("earliest_date"));
    EXPECT_EQ(earliestLines, Expected().Number("earliest_date_lines"));
    const int newest = Expected().Date("newest_date");
    const int recentFrom = Expected().Date("recent_from");
    const int recentLines = Expected().Number("recent_lines");
    EXPECT_EQ(latest, newest);
    for (int i = 0; i < recentLines; ++i) {
        const int d = DateKey(Ranges().RegDate[i].view());
        EXPECT_TRUE(d >= recentFrom && d <= newest) << i;
        if (i < Expected().Number("newest_date_lines")) {
            EXPECT_EQ(d, newest) << i;
        }
    }
    EXPECT_LT(DateKey(Ranges().RegDate[recentLines].view()), recentFrom)
        << "the newest block ends at line " << recentLines;

    // After the newest blocks, lines come grouped: each operator and region in one run.
    std::set<std::string> seen;
    std::string previous;
    for (int i = recentLines; i < RangeCount(); ++i) {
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
    EXPECT_EQ(pairs, Expected().Number("overlapping_pairs"));
    EXPECT_EQ(shadowed, Expected().Number("lines_inside_earlier_line"));
}

TEST_F(BuiltinDirectory, NamesAndFieldShapes) {
    std::map<std::string, int> operators;
    std::set<std::string> regions;
    const std::string misspeltName = Expected().Text("misspelt_operator");
    int fiveField = 0, misspelt = 0;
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
        misspelt += f[3] == misspeltName;
    }
    EXPECT_EQ(fiveField, Expected().Number("five_field_lines"));
    EXPECT_EQ(misspelt, Expected().Number("misspelt_operator_lines"));
    EXPECT_EQ(operators.size(), Expected().Number<std::size_t>("operators"));
    EXPECT_EQ(regions.size(), Expected().Number<std::size_t>("regions"));
    std::size_t longestOperator = 0, longestRegion = 0;
    for (const auto& [name, lines] : operators) {
        longestOperator = std::max(longestOperator, name.size());
    }
    for (const auto& name : regions) {
        longestRegion = std::max(longestRegion, name.size());
    }
    EXPECT_EQ(longestOperator, Expected().Number<std::size_t>("longest_operator"));
    EXPECT_EQ(longestRegion, Expected().Number<std::size_t>("longest_region"));

    std::vector<std::pair<int, std::string>> bySize;
    for (const auto& [name, lines] : operators) {
        bySize.push_back({lines, name});
    }
    std::sort(bySize.rbegin(), bySize.rend());
    const std::vector<std::string> largest = Expected().Texts("largest_operators");
    const std::vector<int> largestLines = Expected().Numbers("largest_operator_lines");
    ASSERT_EQ(largestLines.size(), largest.size());
    for (std::size_t i = 0; i < largest.size(); ++i) {
        EXPECT_EQ(bySize[i], std::pair(largestLines[i], largest[i])) << i;
    }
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
    EXPECT_EQ(keys.size(), Expected().Number<std::size_t>("link_lines"));
    EXPECT_EQ(longestKey, Expected().Number<std::size_t>("longest_link_key"));
    EXPECT_EQ(site, Expected().Number("site_links"));
    EXPECT_EQ(sms, Expected().Number("sms_links"));
    EXPECT_EQ(longestSite, Expected().Number<std::size_t>("longest_site_link"));
    EXPECT_EQ(longestSms, Expected().Number<std::size_t>("longest_sms_link"));
    EXPECT_EQ(bare, Expected().Number("lines_without_links_or_logo"));
    EXPECT_EQ(noLogo, Expected().Number("lines_without_logo"));
    EXPECT_EQ(blankEnded, 1);
    EXPECT_TRUE(keys.count(Expected().Text("blank_ended_link_key")));
    EXPECT_EQ(OutOfOrder(LinkLines()), Expected().Number("lines_out_of_order"));
    ASSERT_EQ(logoLines.size(), Expected().Number<std::size_t>("logos"));
    EXPECT_EQ(logoLines.begin()->first, 1);
    EXPECT_EQ(logoLines.rbegin()->first, Expected().Number("logos"));
    EXPECT_EQ(logoLines[7], Expected().Number("logo_7_lines"));
    EXPECT_EQ(logoLines[9], Expected().Number("logo_9_lines"));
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
    EXPECT_EQ(rangeKeys.size(), Expected().Number<std::size_t>("range_keys"));
    std::set<std::string> unlinked;
    int busiest = 0;
    for (const auto& [key, lines] : rangeKeys) {
        if (!linkKeys.count(key)) {
            unlinked.insert(key);
        } else {
            busiest = std::max(busiest, lines);
        }
        EXPECT_LE(key.size(), Expected().Number<std::size_t>("longest_range_key"));
    }
    EXPECT_EQ(busiest, Expected().Number("busiest_link_key_lines"));
    ASSERT_EQ(unlinked.size(), Expected().Number<std::size_t>("range_keys_without_link"));
    int blankEnded = 0;
    for (const auto& key : unlinked) {
        blankEnded += key.ends_with(' ');
    }
    EXPECT_EQ(blankEnded, Expected().Number("five_field_lines")) << "the five-field lines";
    const std::string misspelt = Expected().Text("misspelt_operator") + " ";
    EXPECT_TRUE(std::any_of(unlinked.begin(), unlinked.end(),
                            [&](const std::string& k) { return k.starts_with(misspelt); }));
    EXPECT_TRUE(unlinked.count(Expected().Text("unlinked_range_key")));
    int orphans = 0;
    for (const auto& key : linkKeys) {
        orphans += !rangeKeys.count(key);
    }
    EXPECT_EQ(orphans, Expected().Number("link_keys_without_range"));
}

TEST_F(BuiltinDirectory, KnownNumbers) {
    // Code, first, last, operator, region, date.
    const std::vector<std::string> newer = Expected().Fields("newer_line");
    const std::vector<std::string> older = Expected().Fields("older_line");
    const std::vector<std::string> wide = Expected().Fields("wide_line");
    for (const auto* line : {&newer, &older, &wide}) {
        ASSERT_EQ(line->size(), 6u);
    }
    const std::string mts = Expected().Text("whole_code_operator");
    const std::string moscow = Expected().Text("whole_code_region");
    const std::optional<std::string> any;
    const struct {
        std::string number;
        std::optional<std::string> opsos, region, date;
    } cases[] = {
        {"9011472000", any, newer[4], newer[5]},
        {"9011476000", any, older[4], older[5]},
        {"9014845555", W("Верхневолжский филиал ОАО \"ЦентрТелеком\""), W("Костромская область"),
         any},
        {"9160000000", mts, moscow, any},
        {"9851234567", mts, moscow, any},
        {"9019675555", W("ЗАО \"Дельта Телеком\" Псковская область"), "", ""},
        {wide[0] + wide[1], wide[3], wide[4], wide[5]},
        {wide[0] + wide[2], wide[3], wide[4], wide[5]},
    };
    for (const auto& c : cases) {
        const LookupResult r = s_directory->LookupNumber(c.number);
        ASSERT_EQ(r.Outcome, Verdict::Found) << c.number;
        if (c.opsos) {
            EXPECT_EQ(r.Opsos, *c.opsos) << c.number;
        }
        if (c.region) {
            EXPECT_EQ(r.Region, *c.region) << c.number;
        }
        if (c.date) {
            EXPECT_EQ(r.RegDate, *c.date) << c.number;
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
