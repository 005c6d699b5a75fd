#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "NumberReader.h"
#include "StringList.h"
#include "Tables.h"

namespace directory {

// The directory as the window holds it for its whole life: the tables with their counts and
// the one reader that looks numbers up in them. Tests create their own.
class Directory {
  public:
    void LoadRanges(const StringList& list) { m_tables.LoadRanges(list, m_reader.engine()); }
    void LoadLinks(const StringList& list) { m_tables.LoadLinks(list, m_reader.engine()); }

    LookupResult LookupNumber(std::string_view text) {
        return m_reader.LookupNumber(m_tables, text);
    }
    NumberReader::Reading readPhone(std::string_view text) { return m_reader.readPhone(text); }
    std::string groupedNumber(std::string_view numberText) {
        return m_reader.groupedNumber(numberText);
    }

    const Tables& tables() const { return m_tables; }
    const RangeTable& ranges() const { return m_tables.ranges(); }
    const LinkTable& links() const { return m_tables.links(); }
    const std::array<std::int32_t, 2>& TableCount() const { return m_tables.TableCount(); }
    int rangeCount() const { return m_tables.rangeCount(); }
    int linkCount() const { return m_tables.linkCount(); }

  private:
    Tables m_tables;
    NumberReader m_reader;
};

}  // namespace directory
