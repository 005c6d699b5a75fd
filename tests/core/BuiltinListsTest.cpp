/*
 * Checks the two built-in lists, number ranges at position 0 and links at position 1, against
 * committed copies and against figures read from profile.txt. The fixture loads both lists into
 * one shared Directory before its first test, and the tests then read either the raw lines or the
 * loaded columns, using one row index for both views. Expected figures come from a single Profile,
 * which holds UTF-8 text and converts it to the lists' code page on request. A missing figure is
 * reported as a failure and the test goes on with an empty value.
 */
#include "BuiltinLists.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Cp1251.h"
#include "Directory.h"

namespace directory {
namespace {

using namespace text;

// Literals in this source are UTF-8 while the lists hold CP1251 bytes, so a name has to pass
// through here before it can equal a field.
std::string W(std::string_view utf8) {
    return cp1251FromUtf8(utf8);
}

// Binary mode keeps each CR LF pair intact; a text-mode read on Windows would drop the CR and the
// byte comparison would fail. A file that cannot be opened reads as an empty string.
std::string readCommitted(const char* name) {
    std::ifstream in(std::string(SOTOSKOP_RESOURCES_DIR) + "/directory/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> fields;
    std::stringstream ss{std::string(line)};
    for (std::string f; std::getline(ss, f, ';');) {
        fields.push_back(f);
    }
    // getline reports no empty field after a final separator: "a;b;" yields "a" and "b" and then
    // the stream ends. The third, empty field is added here, so a link line without a logo still
    // has four. An empty line yields no fields.
    if (!line.empty() && line.back() == ';') {
        fields.emplace_back();
    }
    return fields;
}

// Ten-digit numbers such as 9120100000 do not fit a 32-bit int, hence long long.
long long number(std::string_view digits) {
    return std::stoll(std::string(digits));
}

// DD.MM.YYYY as YYYYMMDD, so dates compare as numbers.
int dateKey(std::string_view date) {
    // An empty or differently shaped date gives -1, which sorts below every real date. The digits
    // themselves are not checked, and stoi throws if a part does not start with a number.
    if (date.size() != 10 || date[2] != '.' || date[5] != '.') {
        return -1;
    }
    // "07.12.2010" becomes 2010 * 10000 + 12 * 100 + 7 = 20101207.
    return std::stoi(std::string(date.substr(6, 4))) * 10000 +
           std::stoi(std::string(date.substr(3, 2))) * 100 +
           std::stoi(std::string(date.substr(0, 2)));
}

// CR is stripped along with blanks, so a table saved with CR LF line ends reads the same. Text
// made up only of such characters becomes empty.
std::string trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    return first == std::string_view::npos
               ? std::string()
               : std::string(text.substr(first, text.find_last_not_of(" \t\r") + 1 - first));
}

// The figures the lists show, from the table that the generator and its checker read too.
class Profile {
  public:
    // Lines that start with '#' or have no '=' are skipped. The split is at the first '=', so a
    // value may contain more of them, and a repeated name keeps its last value. If the file cannot
    // be opened the map stays empty and each figure asked for is reported as missing.
    Profile() {
        std::ifstream in(std::string(SOTOSKOP_RESOURCES_DIR) + "/directory/profile.txt");
        for (std::string line; std::getline(in, line);) {
            const std::size_t equals = line.find('=');
            if (!line.starts_with('#') && equals != std::string::npos) {
                m_values[trim(std::string_view(line).substr(0, equals))] =
                    trim(std::string_view(line).substr(equals + 1));
            }
        }
    }

    // A missing or empty figure becomes -1, or the largest value when T is unsigned, so a
    // comparison with a real count fails instead of matching zero.
    template <typename T = int>
    T number(const std::string& name) const {
        const std::string& value = valueOf(name);
        return static_cast<T>(value.empty() ? -1 : std::stoll(value));
    }

    // Reading stops at the first item that is not an integer, and a missing figure gives an empty
    // vector.
    std::vector<int> numbers(const std::string& name) const {
        std::vector<int> numbers;
        std::istringstream in(valueOf(name));
        for (int n; in >> n;) {
            numbers.push_back(n);
        }
        return numbers;
    }

    // "901-906 997": every code from 901 to 906, and 997.
    std::set<int> codes(const std::string& name) const {
        std::set<int> codes;
        std::istringstream in(valueOf(name));
        for (std::string item; in >> item;) {
            const std::size_t dash = item.find('-');
            // Without a dash, find returns npos and substr takes the whole item, so "997" is both
            // first and last. "901-906" splits into 901 and 906 and adds six codes.
            const int first = std::stoi(item.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
            for (int code = first; code <= last; ++code) {
                codes.insert(code);
            }
        }
        return codes;
    }

    // In the lists' code page.
    std::string text(const std::string& name) const { return W(valueOf(name)); }

    // Unlike split, this trims each item and adds no empty one after a trailing separator.
    std::vector<std::string> texts(const std::string& name) const {
        std::vector<std::string> texts;
        std::stringstream ss(valueOf(name));
        for (std::string t; std::getline(ss, t, ';');) {
            texts.push_back(W(trim(t)));
        }
        return texts;
    }

    // A line written as the lists write it, split at its separators, in their code page.
    std::vector<std::string> fields(const std::string& name) const { return split(text(name)); }

    int date(const std::string& name) const { return dateKey(valueOf(name)); }

  private:
    const std::string& valueOf(const std::string& name) const {
        // Static, because the function returns a reference that has to outlive the call.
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

// The table is read at the first call, and later calls share the same object.
const Profile& expected() {
    static const Profile profile;
    return profile;
}

// How many lines must go for the rest to be in alphabetical order, letter case ignored.
int outOfOrder(const std::vector<std::string_view>& lines) {
    // Element k is the smallest key that can end an ordered run of k + 1 lines, so the size is the
    // length of the longest such run. For b, c, a, d it goes [b], [b c], [a c], [a c d]: three
    // lines can stay and one must go.
    std::vector<std::u32string> tails;
    for (const std::string_view line : lines) {
        std::u32string key;
        for (const char c : line.substr(0, line.find(';'))) {
            // Code points are compared, not bytes: ё is byte B8, ahead of а at E0, but as U+0451
            // it follows я at U+044F.
            key.push_back(cp1251ToUnicode(cp1251ToLower(static_cast<unsigned char>(c))));
        }
        // upper_bound lets an equal key extend the run, so repeated names count as in order;
        // lower_bound would count them as misplaced.
        const auto at = std::upper_bound(tails.begin(), tails.end(), key);
        if (at == tails.end()) {
            tails.push_back(key);
        } else {
            *at = key;
        }
    }
    return static_cast<int>(lines.size() - tails.size());
}

// The loaded lists are shared by the whole suite, so tests must only read them; a change made by
// one would be seen by those that run after it.
class BuiltinDirectory : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_lists = new StringList(builtinLists());
        s_directory = new Directory;
        s_directory->LoadRanges(*s_lists);
        s_directory->LoadLinks(*s_lists);
    }
    static void TearDownTestSuite() {
        delete s_directory;
        delete s_lists;
    }
    // The elements are views, not copies, so they must not be kept beyond the suite's teardown.
    static const std::vector<std::string_view>& rangeLines() { return s_lists->at(0)->lines; }
    static const std::vector<std::string_view>& linkLines() { return s_lists->at(1)->lines; }
    static int rangeCount() { return s_directory->rangeCount(); }
    static const RangeTable& ranges() { return s_directory->ranges(); }
    static const LinkTable& links() { return s_directory->links(); }
    // Built from the loaded columns, operator first. A row with an empty region gets a key that
    // ends in a blank.
    static std::string rowKey(int row) {
        std::string key;
        return linkKey(ranges().Opsos[row].view(), ranges().Region[row].view(), key);
    }

    static inline StringList* s_lists = nullptr;
    static inline Directory* s_directory = nullptr;
};

TEST_F(BuiltinDirectory, ShipsExactlyTheCommittedLists) {
    const std::string ranges = builtinListText(0);
    const std::string links = builtinListText(1);
    // Compared whole but reported briefly: the lists are a quarter of a megabyte.
    EXPECT_TRUE(ranges == readCommitted("ranges.txt"));
    EXPECT_TRUE(links == readCommitted("links.txt"));
    EXPECT_EQ(ranges.size(), expected().number<std::size_t>("range_bytes"));
    EXPECT_EQ(links.size(), expected().number<std::size_t>("link_bytes"));
    for (const std::string* text : {&ranges, &links}) {
        EXPECT_TRUE(text->ends_with("\r\n"));
        // Together with the final CR LF and the equal counts of CR and LF, this makes the number
        // of line ends equal the number of filled lines.
        EXPECT_EQ(text->find("\r\n\r\n"), std::string::npos) << "no blank line";
        EXPECT_EQ(std::count(text->begin(), text->end(), '\n'),
                  std::count(text->begin(), text->end(), '\r'))
            << "every line ends in CR LF";
    }
    // Counted both as raw lines and as loaded rows: a line dropped while loading would shift the
    // rows after it, and the tests below compare line i with row i.
    EXPECT_EQ(rangeLines().size(), expected().number<std::size_t>("range_lines"));
    EXPECT_EQ(linkLines().size(), expected().number<std::size_t>("link_lines"));
    EXPECT_EQ(s_directory->rangeCount(), expected().number("range_lines"));
    EXPECT_EQ(s_directory->linkCount(), expected().number("link_lines"));
}

TEST(BuiltinLists, AreStoredCompressed) {
    for (const int position : {0, 1}) {
        // Each list must pack to less than a third of its size: a text of 240000 bytes needs a
        // packed size below 80000. Multiplying avoids the rounding of an integer division.
        EXPECT_LT(builtinListPackedSize(position) * 3, builtinListText(position).size())
            << position;
    }
    // Position 2 is one past the last list, and asking for it gives a size of zero and an empty
    // text.
    EXPECT_EQ(builtinListPackedSize(2), 0u);
    EXPECT_EQ(builtinListText(2), "");
    EXPECT_EQ(builtinLists().count(), 2);
}

TEST_F(BuiltinDirectory, BlocksAndCoverage) {
    const std::set<int> expectedCodes = expected().codes("codes");
    // Checks the expanded set against its own stated size first, so a slip in the profile's code
    // ranges stops the test here.
    ASSERT_EQ(expectedCodes.size(), expected().number<std::size_t>("code_count"));

    std::set<int> codes;
    std::map<int, std::vector<std::pair<long long, long long>>> blocks;
    int beginRound = 0, endRound = 0;
    // 2^40 is above any span two ten-digit numbers can have, so the first row replaces it.
    long long smallest = 1LL << 40, largest = 0;
    std::set<std::string> largestKeys;
    for (int i = 0; i < rangeCount(); ++i) {
        const std::string_view from = ranges().NumFrom[i].view(), to = ranges().NumTo[i].view();
        ASSERT_EQ(from.size(), 10u) << i;
        ASSERT_EQ(to.size(), 10u) << i;
        // Digit strings of equal length sort as text in the same order as their values, which is
        // why both lengths are asserted first.
        ASSERT_LE(from, to) << i;
        const int code = std::stoi(std::string(from.substr(0, 3)));
        codes.insert(code);
        beginRound += from.ends_with("0000");
        endRound += to.ends_with("9999");
        const long long size = number(to) - number(from) + 1;
        smallest = std::min(smallest, size);
        // A strictly larger block empties the set and is then added by the next condition, so ties
        // collect: sizes 5, 9, 9 leave the keys of both nines.
        if (size > largest) {
            largest = size;
            largestKeys.clear();
        }
        if (size == largest) {
            largestKeys.insert(std::string(from.substr(0, 3)) + " " + rowKey(i));
        }
        // Only the seven digits after the code are stored, so each code is swept on its own scale
        // from 0 to 9999999.
        blocks[code].push_back({number(from.substr(3)), number(to.substr(3))});
    }
    EXPECT_EQ(codes, expectedCodes);
    EXPECT_EQ(beginRound, expected().number("blocks_from_0000"));
    EXPECT_EQ(endRound, expected().number("blocks_to_9999"));
    EXPECT_EQ(smallest, expected().number<long long>("smallest_block"));
    EXPECT_EQ(largest, expected().number<long long>("largest_block"));
    const std::string owner =
        expected().text("whole_code_operator") + " " + expected().text("whole_code_region");
    std::set<std::string> wholeCodeKeys;
    // The expected keys take the same form as largestKeys, code then operator then region, with
    // one owner for all the listed codes.
    for (const int code : expected().numbers("whole_code_lines")) {
        wholeCodeKeys.insert(std::to_string(code) + " " + owner);
    }
    EXPECT_EQ(largestKeys, wholeCodeKeys);

    long long covered = 0;
    int wholeCodes = 0, gaps = 0;
    for (auto& [code, list] : blocks) {
        // The sweep below needs blocks by rising first number; otherwise a block listed late could
        // fill a stretch already counted as a gap.
        std::sort(list.begin(), list.end());
        long long next = 0;  // first number not yet covered
        int codeGaps = 0;
        // For 100000-199999 and 100000-299999, the first block opens a gap at 0, covers 100000
        // numbers and moves next to 200000. The second adds only 300000 - 200000 = 100000, so the
        // shared part is counted once.
        for (const auto& [lo, hi] : list) {
            if (lo > next) {
                ++codeGaps;
            }
            // A block that lies wholly inside what is covered adds nothing and must not move next
            // backwards.
            if (hi + 1 > next) {
                covered += hi + 1 - std::max(lo, next);
                next = hi + 1;
            }
        }
        // A code holds 10000000 numbers, so anything left after the last block is one more gap. A
        // code with no gaps at all counts as whole.
        codeGaps += next < 10000000 ? 1 : 0;
        wholeCodes += codeGaps == 0;
        gaps += codeGaps;
    }
    EXPECT_EQ(covered, expected().number<long long>("numbers_covered"));
    EXPECT_EQ(wholeCodes, expected().number("codes_covered_whole"));
    EXPECT_EQ(gaps, expected().number("uncovered_stretches"));
}

TEST_F(BuiltinDirectory, DatesAndOrder) {
    int earliest = 99999999, latest = 0, earliestLines = 0, undated = 0;
    for (int i = 0; i < rangeCount(); ++i) {
        const int d = dateKey(ranges().RegDate[i].view());
        if (d < 0) {
            ++undated;
            // dateKey gives -1 for a malformed date too, so this makes sure that a row counted as
            // undated really has an empty date.
            EXPECT_TRUE(ranges().RegDate[i].empty()) << i;
            continue;
        }
        earliest = std::min(earliest, d);
        latest = std::max(latest, d);
    }
    // A second pass, because the earliest date is known only once all rows have been seen.
    for (int i = 0; i < rangeCount(); ++i) {
        earliestLines += dateKey(ranges().RegDate[i].view()) == earliest;
    }
    EXPECT_EQ(undated, expected().number("five_field_lines")) << "the five-field lines";
    EXPECT_EQ(earliest, expected().date("earliest_date"));
    EXPECT_EQ(earliestLines, expected().number("earliest_date_lines"));
    const int newest = expected().date("newest_date");
    const int recentFrom = expected().date("recent_from");
    const int recentLines = expected().number("recent_lines");
    EXPECT_EQ(latest, newest);
    // The list opens with its recent rows. All of them must fall between recentFrom and newest,
    // and the leading newest_date_lines of them must carry the newest date itself.
    for (int i = 0; i < recentLines; ++i) {
        const int d = dateKey(ranges().RegDate[i].view());
        EXPECT_TRUE(d >= recentFrom && d <= newest) << i;
        if (i < expected().number("newest_date_lines")) {
            EXPECT_EQ(d, newest) << i;
        }
    }
    EXPECT_LT(dateKey(ranges().RegDate[recentLines].view()), recentFrom)
        << "the newest block ends at line " << recentLines;

    // After the newest blocks, lines come grouped: each operator and region in one run.
    std::set<std::string> seen;
    std::string previous;
    for (int i = recentLines; i < rangeCount(); ++i) {
        const std::string key = rowKey(i);
        // Only the first row of a run is inserted, so an insertion fails when a key returns after
        // another one: A A B A fails at the last A.
        if (key != previous) {
            EXPECT_TRUE(seen.insert(key).second) << "key split into two runs at line " << i;
            previous = key;
        }
    }
}

TEST_F(BuiltinDirectory, OverlapsPutTheLaterRegistrationFirst) {
    int pairs = 0, shadowed = 0;
    for (int j = 0; j < rangeCount(); ++j) {
        bool inside = false;
        for (int i = 0; i < j; ++i) {
            const auto& r = ranges();
            // Two inclusive ranges overlap when each starts no later than the other ends, so
            // sharing one end number is enough: 100-199 and 199-250 overlap.
            if (r.NumFrom[i].view() <= r.NumTo[j].view() &&
                r.NumFrom[j].view() <= r.NumTo[i].view()) {
                ++pairs;
                // A lookup answers with the first row that holds the number, so the later
                // registration has to stand on the earlier row to win.
                EXPECT_GT(dateKey(r.RegDate[i].view()), dateKey(r.RegDate[j].view()))
                    << "lines " << i << " and " << j;
                // Row j counts as shadowed when one earlier row contains it entirely, and it
                // counts once however many do. With 100-199 first, 150-160 is shadowed, while
                // 100-299 merely overlaps.
                inside = inside || (r.NumFrom[i].view() <= r.NumFrom[j].view() &&
                                    r.NumTo[j].view() <= r.NumTo[i].view());
            }
        }
        shadowed += inside;
    }
    EXPECT_EQ(pairs, expected().number("overlapping_pairs"));
    EXPECT_EQ(shadowed, expected().number("lines_inside_earlier_line"));
}

TEST_F(BuiltinDirectory, NamesAndFieldShapes) {
    std::map<std::string, int> operators;
    std::set<std::string> regions;
    const std::string misspeltName = expected().text("misspelt_operator");
    int fiveField = 0, misspelt = 0;
    for (int i = 0; i < rangeCount(); ++i) {
        const std::vector<std::string> f = split(rangeLines()[i]);
        // A five-field line lacks one of the usual fields, so index 4 is not its region. Such
        // lines are counted and kept out of the operator and region totals.
        if (f.size() == 5) {
            ++fiveField;
            continue;
        }
        ASSERT_EQ(f.size(), 6u) << i;
        // Nothing is cut by its column: the stored value is the whole field.
        EXPECT_EQ(ranges().Opsos[i].view(), f[3]) << i;
        EXPECT_EQ(ranges().Region[i].view(), f[4]) << i;
        EXPECT_EQ(ranges().RegDate[i].view(), f[5]) << i;
        ++operators[f[3]];
        regions.insert(f[4]);
        misspelt += f[3] == misspeltName;
    }
    EXPECT_EQ(fiveField, expected().number("five_field_lines"));
    EXPECT_EQ(misspelt, expected().number("misspelt_operator_lines"));
    EXPECT_EQ(operators.size(), expected().number<std::size_t>("operators"));
    EXPECT_EQ(regions.size(), expected().number<std::size_t>("regions"));
    std::size_t longestOperator = 0, longestRegion = 0;
    for (const auto& [name, lines] : operators) {
        longestOperator = std::max(longestOperator, name.size());
    }
    for (const auto& name : regions) {
        longestRegion = std::max(longestRegion, name.size());
    }
    EXPECT_EQ(longestOperator, expected().number<std::size_t>("longest_operator"));
    EXPECT_EQ(longestRegion, expected().number<std::size_t>("longest_region"));

    std::vector<std::pair<int, std::string>> bySize;
    for (const auto& [name, lines] : operators) {
        bySize.push_back({lines, name});
    }
    // Sorting through reverse iterators puts the largest count first. Equal counts then fall in
    // descending byte order of name, and the profile has to list ties that way.
    std::sort(bySize.rbegin(), bySize.rend());
    const std::vector<std::string> largest = expected().texts("largest_operators");
    const std::vector<int> largestLines = expected().numbers("largest_operator_lines");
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
        const std::vector<std::string> f = split(linkLines()[i]);
        ASSERT_EQ(f.size(), 4u) << i;
        // The blank is looked for in the raw field, because the loaded key has it trimmed off.
        blankEnded += f[0].ends_with(' ');
        const std::string_view key = links().LinkName[i].view();
        // A lookup takes the first link row with a matching key, so a second row with the same key
        // could not be reached.
        EXPECT_TRUE(keys.insert(std::string(key)).second) << "duplicate key at " << i;
        EXPECT_EQ(links().Link1[i].view(), f[1]) << i;
        EXPECT_EQ(links().Link2[i].view(), f[2]) << i;
        EXPECT_EQ(links().LogoIndex[i].view(), f[3]) << i;
        longestKey = std::max(longestKey, key.size());
        longestSite = std::max(longestSite, f[1].size());
        longestSms = std::max(longestSms, f[2].size());
        site += !f[1].empty();
        sms += !f[2].empty();
        // The rule runs one way: a site link may stand without an SMS link, but not the reverse.
        EXPECT_FALSE(f[1].empty() && !f[2].empty()) << "SMS link without site link at " << i;
        bare += f[1].empty() && f[2].empty() && f[3].empty();
        noLogo += f[3].empty();
        // stoi throws on an empty string, so lines without a logo are kept away from it.
        if (!f[3].empty()) {
            ++logoLines[std::stoi(f[3])];
        }
    }
    EXPECT_EQ(keys.size(), expected().number<std::size_t>("link_lines"));
    EXPECT_EQ(longestKey, expected().number<std::size_t>("longest_link_key"));
    EXPECT_EQ(site, expected().number("site_links"));
    EXPECT_EQ(sms, expected().number("sms_links"));
    EXPECT_EQ(longestSite, expected().number<std::size_t>("longest_site_link"));
    EXPECT_EQ(longestSms, expected().number<std::size_t>("longest_sms_link"));
    EXPECT_EQ(bare, expected().number("lines_without_links_or_logo"));
    EXPECT_EQ(noLogo, expected().number("lines_without_logo"));
    EXPECT_EQ(blankEnded, 1);
    // Profile values are trimmed like the loaded key, so this finds the one blank-ended line under
    // its shortened name.
    EXPECT_TRUE(keys.count(expected().text("blank_ended_link_key")));
    EXPECT_EQ(outOfOrder(linkLines()), expected().number("lines_out_of_order"));
    // The number of distinct logos, the first being 1 and the last equal to that number leave no
    // room for a gap: three logos from 1 to 3 can only be 1, 2, 3.
    ASSERT_EQ(logoLines.size(), expected().number<std::size_t>("logos"));
    EXPECT_EQ(logoLines.begin()->first, 1);
    EXPECT_EQ(logoLines.rbegin()->first, expected().number("logos"));
    // operator[] inserts a zero for an absent logo, so these reads must come after the size check.
    EXPECT_EQ(logoLines[7], expected().number("logo_7_lines"));
    EXPECT_EQ(logoLines[9], expected().number("logo_9_lines"));
}

TEST_F(BuiltinDirectory, RangeKeysAndLinkKeys) {
    std::map<std::string, int> rangeKeys;
    for (int i = 0; i < rangeCount(); ++i) {
        ++rangeKeys[rowKey(i)];
    }
    std::set<std::string> linkKeys;
    for (int i = 0; i < s_directory->linkCount(); ++i) {
        linkKeys.insert(std::string(links().LinkName[i].view()));
    }
    EXPECT_EQ(rangeKeys.size(), expected().number<std::size_t>("range_keys"));
    std::set<std::string> unlinked;
    int busiest = 0;
    for (const auto& [key, lines] : rangeKeys) {
        if (!linkKeys.count(key)) {
            unlinked.insert(key);
        } else {
            // Only keys that have a link row compete here, so a busier key without one does not
            // count.
            busiest = std::max(busiest, lines);
        }
        EXPECT_LE(key.size(), expected().number<std::size_t>("longest_range_key"));
    }
    EXPECT_EQ(busiest, expected().number("busiest_link_key_lines"));
    ASSERT_EQ(unlinked.size(), expected().number<std::size_t>("range_keys_without_link"));
    int blankEnded = 0;
    for (const auto& key : unlinked) {
        blankEnded += key.ends_with(' ');
    }
    // With an empty region the key is the operator and a blank, while loaded link keys are
    // trimmed, so such keys end up among the unlinked ones.
    EXPECT_EQ(blankEnded, expected().number("five_field_lines")) << "the five-field lines";
    // The added blank marks the end of the operator's name, so a longer name with the same
    // beginning does not match.
    const std::string misspelt = expected().text("misspelt_operator") + " ";
    EXPECT_TRUE(std::any_of(unlinked.begin(), unlinked.end(),
                            [&](const std::string& k) { return k.starts_with(misspelt); }));
    EXPECT_TRUE(unlinked.count(expected().text("unlinked_range_key")));
    int orphans = 0;
    for (const auto& key : linkKeys) {
        // The opposite direction: link rows whose key no range row produces.
        orphans += !rangeKeys.count(key);
    }
    EXPECT_EQ(orphans, expected().number("link_keys_without_range"));
}

TEST_F(BuiltinDirectory, KnownNumbers) {
    // Code, first, last, operator, region, date.
    const std::vector<std::string> newer = expected().fields("newer_line");
    const std::vector<std::string> older = expected().fields("older_line");
    // This line is looked up at both its first and its last number, because both bounds belong to
    // the range. Code and seven digits are joined into the ten-digit number.
    const std::vector<std::string> wide = expected().fields("wide_line");
    for (const auto* line : {&newer, &older, &wide}) {
        ASSERT_EQ(line->size(), 6u);
    }
    const std::string mts = expected().text("whole_code_operator");
    const std::string moscow = expected().text("whole_code_region");
    // An unset optional means the field is not compared, whereas "" demands that it be empty.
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

    // Two rows start at this same number, so the list really contains an overlap that row order
    // has to settle.
    int at9120100000 = 0;
    for (int i = 0; i < rangeCount(); ++i) {
        at9120100000 += ranges().NumFrom[i].view() == "9120100000";
    }
    EXPECT_EQ(at9120100000, 2);
}

TEST_F(BuiltinDirectory, LogoNumbersBelongToTheirOperators) {
    for (int i = 0; i < s_directory->linkCount(); ++i) {
        const std::string_view key = links().LinkName[i].view();
        const std::string_view logo = links().LogoIndex[i].view();
        // The blank after the closing quote makes the match cover the whole operator name, with
        // the region following it.
        if (key.starts_with(W("ОАО \"Вымпел-Коммуникации\" "))) {
            EXPECT_EQ(logo, "1") << i;
        }
        if (key.starts_with(W("ОАО \"Мобильные Телесистемы\" "))) {
            EXPECT_EQ(logo, "2") << i;
        }
        if (key.starts_with(W("ОАО \"Мегафон\" "))) {
            EXPECT_EQ(logo, "3") << i;
        }
        // Logo 1 is checked in both directions. Logos 2 and 3 are checked only from operator to
        // logo, so other operators may carry them too.
        if (logo == "1") {
            EXPECT_TRUE(key.starts_with(W("ОАО \"Вымпел-Коммуникации\" "))) << i;
        }
    }
}

}  // namespace
}  // namespace directory
