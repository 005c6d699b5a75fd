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

struct LookupResult {
    Verdict Outcome = Verdict::NoNumber;
    bool LinkFound = false;
    std::string Link1;
    std::string Link2;
    std::string LogoIndex;

    friend bool operator==(const LookupResult&, const LookupResult&) = default;
};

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

    // The lookup up to the range search: the credit words, the number text into Phone, the
    // credits numbers. The verdict when these decide it; nothing when Phone holds a number
    // text to search for. For callers that search the ranges in a way of their own.
    std::optional<Verdict> readPhone(std::string_view text);

    const RangeTable& Ranges() const { return ranges(); }
    const LinkTable& Links() const { return links(); }

    PerlRegEx PRE;
    // The range count first, the link count second.
    std::array<std::int32_t, 2> TableCount{0, 0};
    std::string Phone;
    std::string FoundOpsos;
    std::string FoundRegion;
    std::string FoundDate;

  private:
    // A FixedText, or a row of a TextColumn.
    template <typename Field>
    void Extract(std::string_view pattern, std::string_view replacement, std::string_view line,
                 Field&& field);

    void placeRow(std::int32_t row);

    // Each row's bounds placed among the number texts (NumberOrder.h), kept with the row's
    // texts, so that the scan compares integers.
    struct RowPlaces {
        std::array<std::uint32_t, kRangeCapacity> from{};
        std::array<std::uint32_t, kRangeCapacity> toEnd{};
    };
    // The tables, some 400 kB, are made, empty, when first used: a window that shows before
    // it loads them does not pay for clearing that memory first.
    RangeTable& ranges() const;
    LinkTable& links() const;
    RowPlaces& places() const;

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
