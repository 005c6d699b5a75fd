#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// The key of a range row in the link table: the operator, one blank and the region, into
// `key`, whose storage is reused.
const std::string& linkKey(std::string_view opsos, std::string_view region, std::string& key);

// The range and link tables with their counts, as the lists fill them. Loading writes them;
// after that they are only read, and any number of threads may read them at once.
class Tables {
  public:
    Tables();
    ~Tables();
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // Both lists into tables of their own, whole before anyone can read them.
    static std::shared_ptr<const Tables> loaded(const StringList& lists);

    // Fill the tables from lists 0 and 1 of the string list, each field taken by its own
    // pattern on `PRE`. Every failure is swallowed; whatever was stored before it stays.
    void LoadRanges(const StringList& list, PerlRegEx& PRE);
    void LoadLinks(const StringList& list, PerlRegEx& PRE);

    const RangeTable& ranges() const;
    const LinkTable& links() const;
    // The range count first, the link count second; never beyond the tables' capacities.
    const std::array<std::int32_t, 2>& TableCount() const { return m_tableCount; }
    int rangeCount() const { return m_tableCount[0]; }
    int linkCount() const { return m_tableCount[1]; }

    // The first range row, in list order, whose bounds hold the number with this index
    // (NumberOrder.h); -1 for none.
    int firstRange(std::uint32_t numberIndex) const;
    // The first link row whose key is `key`; -1 for none.
    int firstLink(std::string_view key) const;

  private:
    // Each row's bounds placed among the number texts (NumberOrder.h), kept with the row's
    // texts, so that the search compares integers.
    struct RowPlaces {
        std::array<std::uint32_t, kRangeCapacity> from{};
        std::array<std::uint32_t, kRangeCapacity> toEnd{};
    };

    // A FixedText, or a row of a TextColumn.
    template <typename Field>
    void Extract(PerlRegEx& PRE, std::string_view pattern, std::string_view replacement,
                 std::string_view line, Field&& field);

    std::array<std::int32_t, 2> m_tableCount{0, 0};
    // The tables, some 400 kB, are made, empty, when first loaded: a window that shows before
    // it loads them does not pay for clearing that memory first.
    std::unique_ptr<RangeTable> m_ranges;
    std::unique_ptr<LinkTable> m_links;
    std::unique_ptr<RowPlaces> m_places;
    std::string m_scratch;
    std::string m_key;
};

}  // namespace directory
