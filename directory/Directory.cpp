#include "Directory.h"

#include <algorithm>

#include "NumberOrder.h"

namespace directory {

namespace patterns {
// The credit words, written in the lists' code page: автор, вирон and three Latin ones.
const std::string_view kKeyword = "(\xE0\xE2\xF2\xEE\xF0|\xE2\xE8\xF0\xEE\xED|viron|vyron|author)";
const std::string_view kNumber =
    R"(9[ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4}(\d))"
    R"([ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4}(\d)[ -]{0,4})";
const std::string_view kNumberReplacement = R"(9\1\2\3\4\5\6\7\8\9)";
// The two credits numbers are written as escapes so that they do not read as numbers in
// the source; after extraction the number text is ten characters, so a match means equality.
const std::string_view kCredits =
    "(9\\x35\\x31\\x36\\x32\\x37\\x33\\x38\\x34\\x30)|"
    "(9\\x30\\x33\\x37\\x34\\x31\\x39\\x32\\x36\\x35|"
    "\xE0\xE2\xF2\xEE\xF0|\xE2\xE8\xF0\xEE\xED|viron|vyron|author)";
const std::string_view kGrouping = R"((\d\d\d)(\d\d\d)(\d\d\d\d))";
const std::string_view kGroupingReplacement = R"(+7 \1 \2 \3)";
}  // namespace patterns

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Found:
            return "Found";
        case Verdict::NotFound:
            return "NotFound";
        case Verdict::NoNumber:
            return "NoNumber";
        case Verdict::Credits:
            return "Credits";
    }
    return {};
}

const std::string& linkKey(std::string_view opsos, std::string_view region, std::string& key) {
    return key.assign(opsos).append(1, ' ').append(region);
}

namespace {

constexpr std::string_view kFirstGroup = R"(\1)";
constexpr std::string_view kDefCode = R"(^(\d{3});)";
constexpr std::string_view kNumFrom = R"(^\d{3};(\d{7});)";
constexpr std::string_view kNumTo = R"(^\d{3};\d{7};(\d{7});)";
// At least one character each: an empty operator or region field is not taken as empty,
// the pattern runs on over the next separator instead.
constexpr std::string_view kOpsos = R"(^\d{3};\d{7};\d{7};(.+?);)";
constexpr std::string_view kRegion = R"(^\d{3};\d{7};\d{7};.+?;(.+?);)";
constexpr std::string_view kRegDate = R"(^\d{3};\d{7};\d{7};.+?;.+?;(.+?)$)";
constexpr std::string_view kLinkRow = R"(^(.*?);(.*?);(.*?);(.*?)$)";

}  // namespace

Directory::Directory() = default;

RangeTable& Directory::rangeTable() const {
    if (!m_ranges) {
        m_ranges = std::make_unique<RangeTable>();
    }
    return *m_ranges;
}

LinkTable& Directory::linkTable() const {
    if (!m_links) {
        m_links = std::make_unique<LinkTable>();
    }
    return *m_links;
}

Directory::RowPlaces& Directory::rowPlaces() const {
    if (!m_places) {
        m_places = std::make_unique<RowPlaces>();
    }
    return *m_places;
}

void Directory::placeRow(std::int32_t row) {
    rowPlaces().from[row] = numbersBelow(rangeTable().NumFrom[row].view());
    rowPlaces().toEnd[row] = numbersUpTo(rangeTable().NumTo[row].view());
}

// A field keeps its old value when the extraction fails, as the helper leaves its variable;
// that failure is swallowed, as every failure of the loaders is.
template <typename Field>
void Directory::Extract(std::string_view pattern, std::string_view replacement,
                        std::string_view line, Field&& field) {
    m_scratch.assign(field.view());
    PRE.RegexExtract(pattern, replacement, line, m_scratch);
    field.assign(m_scratch);
}

void Directory::LoadRanges(const StringList& list) {
    const StringList::Item* item = list.at(kRangeList);
    if (item == nullptr) {
        return;
    }
    // The count is stored before any line is parsed: every line is a row, parsed or not.
    // Lines past the capacity are dropped.
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(item->lines.size(), kRangeCapacity));
    m_tableCount[0] = count;
    RangeTable& t = rangeTable();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = item->lines[static_cast<std::size_t>(i)];
        Extract(kDefCode, kFirstGroup, line, t.DefCode[i]);
        Extract(kNumFrom, kFirstGroup, line, t.NumFrom[i]);
        m_key.assign(t.DefCode[i].view()).append(t.NumFrom[i].view());
        t.NumFrom[i].assign(m_key);
        Extract(kNumTo, kFirstGroup, line, t.NumTo[i]);
        m_key.assign(t.DefCode[i].view()).append(t.NumTo[i].view());
        t.NumTo[i].assign(m_key);
        Extract(kOpsos, kFirstGroup, line, t.Opsos[i]);
        Extract(kRegion, kFirstGroup, line, t.Region[i]);
        Extract(kRegDate, kFirstGroup, line, t.RegDate[i]);
        placeRow(i);
    }
}

void Directory::LoadLinks(const StringList& list) {
    const StringList::Item* item = list.at(kLinkList);
    if (item == nullptr) {
        return;
    }
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(item->lines.size(), kLinkCapacity));
    m_tableCount[1] = count;
    LinkTable& t = linkTable();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = item->lines[static_cast<std::size_t>(i)];
        Extract(kLinkRow, R"(\1)", line, t.LinkName[i]);
        Extract(kLinkRow, R"(\2)", line, t.Link1[i]);
        Extract(kLinkRow, R"(\3)", line, t.Link2[i]);
        Extract(kLinkRow, R"(\4)", line, t.LogoIndex[i]);
    }
}

Directory::Reading Directory::readPhone(std::string_view text) {
    Phone.assign(text);
    if (!PRE.RegexTest(Phone, patterns::kKeyword)) {
        m_scratch.clear();
        PRE.RegexExtract(patterns::kNumber, patterns::kNumberReplacement, Phone, m_scratch);
        Phone.swap(m_scratch);
    }
    if (PRE.RegexTest(Phone, patterns::kCredits)) {
        return {.decided = Verdict::Credits};
    }
    // Empty when the text holds no number; else the extraction wrote ten digits, the first a
    // 9, since a credit word always meets the credits pattern. Only the engine failing
    // between two calls could leave anything else, and that reads as no number too.
    if (!isNumberText(Phone)) {
        return {.decided = Verdict::NoNumber};
    }
    return {.number = Phone};
}

LookupResult Directory::LookupNumber(std::string_view text) {
    const Reading reading = readPhone(text);
    if (reading.decided) {
        return {.Outcome = *reading.decided};
    }

    const RangeTable& ranges = rangeTable();
    // Linear, first match wins: the list order decides between overlapping blocks.
    const std::uint32_t number = numberIndex(Phone);
    const RowPlaces& places = rowPlaces();
    std::int32_t row = 0;
    while (row < rangeCount() && !(places.from[row] <= number && number < places.toEnd[row])) {
        ++row;
    }
    if (row == rangeCount()) {
        return {.Outcome = Verdict::NotFound, .Phone = Phone};
    }
    FoundOpsos.assign(ranges.Opsos[row].view());
    FoundRegion.assign(ranges.Region[row].view());
    FoundDate.assign(ranges.RegDate[row].view());

    LookupResult result{.Outcome = Verdict::Found,
                        .Phone = Phone,
                        .Opsos = FoundOpsos,
                        .Region = FoundRegion,
                        .RegDate = FoundDate};
    linkKey(FoundOpsos, FoundRegion, m_key);
    const LinkTable& links = linkTable();
    for (std::int32_t i = 0; i < linkCount(); ++i) {
        if (links.LinkName[i].view() == m_key) {
            result.LinkFound = true;
            result.Link1.assign(links.Link1[i].view());
            result.Link2.assign(links.Link2[i].view());
            result.LogoIndex.assign(links.LogoIndex[i].view());
            break;
        }
    }
    return result;
}

std::string Directory::groupedNumber(std::string_view numberText) {
    std::string grouped;
    PRE.RegexReplace(numberText, patterns::kGrouping, patterns::kGroupingReplacement, grouped);
    return grouped;
}

}  // namespace directory
