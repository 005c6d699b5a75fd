#include "Tables.h"

#include <algorithm>

#include "NumberOrder.h"

namespace directory {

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

template <typename T>
T& made(std::unique_ptr<T>& table) {
    if (!table) {
        table = std::make_unique<T>();
    }
    return *table;
}

// What tables read before they are loaded: empty, and never written.
template <typename T>
const T& emptyTable() {
    static const T empty{};
    return empty;
}

}  // namespace

const std::string& linkKey(std::string_view opsos, std::string_view region, std::string& key) {
    return key.assign(opsos).append(1, ' ').append(region);
}

Tables::Tables() = default;
Tables::~Tables() = default;

std::shared_ptr<const Tables> Tables::loaded(const StringList& lists) {
    auto tables = std::make_shared<Tables>();
    PerlRegEx PRE;
    tables->LoadRanges(lists, PRE);
    tables->LoadLinks(lists, PRE);
    return tables;
}

const RangeTable& Tables::ranges() const {
    return m_ranges ? *m_ranges : emptyTable<RangeTable>();
}

const LinkTable& Tables::links() const {
    return m_links ? *m_links : emptyTable<LinkTable>();
}

// A field keeps its old value when the extraction fails, as the helper leaves its variable.
template <typename Field>
void Tables::Extract(PerlRegEx& PRE, std::string_view pattern, std::string_view replacement,
                     std::string_view line, Field&& field) {
    m_scratch.assign(field.view());
    swallow(PRE.RegexExtract(pattern, replacement, line, m_scratch));
    field.assign(m_scratch);
}

void Tables::LoadRanges(const StringList& list, PerlRegEx& PRE) {
    const StringList::Item* item = list.at(kRangeList);
    if (item == nullptr) {
        return;
    }
    // The count is stored before any line is parsed: every line is a row, parsed or not.
    // Lines past the capacity are dropped.
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(item->lines.size(), kRangeCapacity));
    m_tableCount[0] = count;
    RangeTable& t = made(m_ranges);
    RowPlaces& places = made(m_places);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = item->lines[static_cast<std::size_t>(i)];
        Extract(PRE, kDefCode, kFirstGroup, line, t.DefCode[i]);
        Extract(PRE, kNumFrom, kFirstGroup, line, t.NumFrom[i]);
        m_key.assign(t.DefCode[i].view()).append(t.NumFrom[i].view());
        t.NumFrom[i].assign(m_key);
        Extract(PRE, kNumTo, kFirstGroup, line, t.NumTo[i]);
        m_key.assign(t.DefCode[i].view()).append(t.NumTo[i].view());
        t.NumTo[i].assign(m_key);
        Extract(PRE, kOpsos, kFirstGroup, line, t.Opsos[i]);
        Extract(PRE, kRegion, kFirstGroup, line, t.Region[i]);
        Extract(PRE, kRegDate, kFirstGroup, line, t.RegDate[i]);
        places.from[i] = numbersBelow(t.NumFrom[i].view());
        places.toEnd[i] = numbersUpTo(t.NumTo[i].view());
    }
}

void Tables::LoadLinks(const StringList& list, PerlRegEx& PRE) {
    const StringList::Item* item = list.at(kLinkList);
    if (item == nullptr) {
        return;
    }
    const auto count =
        static_cast<std::int32_t>(std::min<std::size_t>(item->lines.size(), kLinkCapacity));
    m_tableCount[1] = count;
    LinkTable& t = made(m_links);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = item->lines[static_cast<std::size_t>(i)];
        Extract(PRE, kLinkRow, R"(\1)", line, t.LinkName[i]);
        Extract(PRE, kLinkRow, R"(\2)", line, t.Link1[i]);
        Extract(PRE, kLinkRow, R"(\3)", line, t.Link2[i]);
        Extract(PRE, kLinkRow, R"(\4)", line, t.LogoIndex[i]);
    }
}

int Tables::firstRange(std::uint32_t numberIndex) const {
    // Linear, first match wins: the list order decides between overlapping blocks.
    for (std::int32_t row = 0; row < rangeCount(); ++row) {
        if (m_places->from[row] <= numberIndex && numberIndex < m_places->toEnd[row]) {
            return row;
        }
    }
    return -1;
}

int Tables::firstLink(std::string_view key) const {
    for (std::int32_t i = 0; i < linkCount(); ++i) {
        if (m_links->LinkName[i].view() == key) {
            return i;
        }
    }
    return -1;
}

}  // namespace directory
