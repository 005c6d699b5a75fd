#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FixedText.h"
#include "PerlRegEx.h"
#include "StringList.h"
#include "TextColumn.h"

namespace directory {

inline constexpr int kRangeCapacity = 4000;
inline constexpr int kLinkCapacity = 500;

// Positions of the two lists in the string list.
inline constexpr int kRangeList = 0;
inline constexpr int kLinkList = 1;

// One row per block of numbers, in list order; parallel columns of fixed width.
struct RangeTable {
    std::array<FixedText<3>, kRangeCapacity> DefCode;
    std::array<FixedText<12>, kRangeCapacity> NumFrom;
    std::array<FixedText<12>, kRangeCapacity> NumTo;
    TextColumn<100, kRangeCapacity> Opsos;
    TextColumn<100, kRangeCapacity> Region;
    std::array<FixedText<10>, kRangeCapacity> RegDate;
};

// One row per operator and region: the key, the site and SMS links and the logo number.
struct LinkTable {
    std::array<FixedText<100>, kLinkCapacity> LinkName;
    std::array<FixedText<75>, kLinkCapacity> Link1;
    std::array<FixedText<75>, kLinkCapacity> Link2;
    std::array<FixedText<5>, kLinkCapacity> LogoIndex;
};

enum class Verdict { Found, NotFound, NoNumber, Credits };

// "Found", "NotFound", "NoNumber" or "Credits".
std::string_view verdictName(Verdict verdict);

// The whole answer of one lookup.
struct LookupResult {
    Verdict Outcome = Verdict::NoNumber;
    // The number text, for Found and NotFound.
    std::string Phone;
    // The first range row that holds the number, for Found.
    std::string Opsos;
    std::string Region;
    std::string RegDate;
    // The first link row whose key is that operator and region, for Found.
    bool LinkFound = false;
    std::string Link1;
    std::string Link2;
    std::string LogoIndex;

    friend bool operator==(const LookupResult&, const LookupResult&) = default;
};

// The key of a range row in the link table: the operator, one blank and the region, into
// `key`, whose storage is reused.
const std::string& linkKey(std::string_view opsos, std::string_view region, std::string& key);

// The directory as the program holds it for its whole life: the engine, both tables with
// their counts, and the texts of the last lookup. Tests create their own.
class Directory {
  public:
    Directory();

    // Fill the tables from lists 0 and 1 of the string list. Every failure is swallowed;
    // whatever was stored before it stays.
    void LoadRanges(const StringList& list);
    void LoadLinks(const StringList& list);

    // The verdict for the text of the number edit.
    LookupResult LookupNumber(std::string_view text);

    // What reading a text gives before the range search: the verdict when the credit words,
    // the credits numbers or the lack of a number decide it; else the number text (ten
    // digits, the first a 9) to search for, valid until the next call.
    struct Reading {
        std::optional<Verdict> decided;
        std::string_view number;
    };
    // The lookup up to the range search, for callers that search the ranges in a way of
    // their own.
    Reading readPhone(std::string_view text);

    // A number text written for display: "+7 912 345 6789".
    std::string groupedNumber(std::string_view numberText);

    const RangeTable& ranges() const { return rangeTable(); }
    const LinkTable& links() const { return linkTable(); }
    // The range count first, the link count second; never beyond the tables' capacities.
    const std::array<std::int32_t, 2>& TableCount() const { return m_tableCount; }
    int rangeCount() const { return m_tableCount[0]; }
    int linkCount() const { return m_tableCount[1]; }

  private:
    // A FixedText, or a row of a TextColumn.
    template <typename Field>
    void Extract(std::string_view pattern, std::string_view replacement, std::string_view line,
                 Field&& field);

    void placeRow(std::int32_t row);

    PerlRegEx PRE;
    std::array<std::int32_t, 2> m_tableCount{0, 0};
    // The texts of the last lookup, as the lookup keeps them; its result carries them.
    std::string Phone;
    std::string FoundOpsos;
    std::string FoundRegion;
    std::string FoundDate;

    // Each row's bounds placed among the number texts (NumberOrder.h), kept with the row's
    // texts, so that the scan compares integers.
    struct RowPlaces {
        std::array<std::uint32_t, kRangeCapacity> from{};
        std::array<std::uint32_t, kRangeCapacity> toEnd{};
    };
    // The tables, some 400 kB, are made, empty, when first used: a window that shows before
    // it loads them does not pay for clearing that memory first.
    RangeTable& rangeTable() const;
    LinkTable& linkTable() const;
    RowPlaces& rowPlaces() const;

    mutable std::unique_ptr<RangeTable> m_ranges;
    mutable std::unique_ptr<LinkTable> m_links;
    mutable std::unique_ptr<RowPlaces> m_places;
    std::string m_scratch;
    std::string m_key;
};

// The fixed texts the lookup works with; the window and the tools share them.
namespace patterns {
extern const std::string_view kKeyword;
extern const std::string_view kNumber;
extern const std::string_view kNumberReplacement;
extern const std::string_view kCredits;
extern const std::string_view kGrouping;
extern const std::string_view kGroupingReplacement;
}  // namespace patterns

}  // namespace directory
