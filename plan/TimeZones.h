#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plan {

// One federal subject, or a wider area, and the time zone whose clock is kept all over it:
// an IANA name as the system's time-zone data has it, or empty where the area keeps more
// than one clock.
struct Subject {
    std::string_view name;
    std::string_view zone;
    // How texts name it: word beginnings, lower case; '|' between alternatives, ' ' between
    // beginnings that must all begin words of the text ("ямал ненецк|ямал").
    std::string_view words;
};

// Every subject the registry names, the former ones that older texts still name, the federal
// districts and the whole country: the table Subjects.tsv.
std::span<const Subject> subjects();

// Reads the zone of the places that texts name. What a piece of a text says is remembered, so
// that a registry's rows are read in time that grows with its distinct names, not its rows.
class ZoneReader {
  public:
    // The zone whose clock is kept everywhere a region text names, however it is written ("г.
    // Москва и Московская область", "Ростовская обл.", "Татарстан Республика", "г. Норильск|
    // Красноярский край"); empty when the places named keep different clocks or the text
    // names nothing recognisable. Towns and districts named beside their subject are read as
    // lying in it.
    std::string_view zoneOfRegion(std::string_view utf8Region);
    // The zone of a registry row: from its territory column, where that names subjects (the
    // 8-column form's normalised, comma-separated names), else from its region column.
    std::string_view zoneOfRow(std::string_view utf8Region, std::string_view utf8Territory);

  private:
    struct Reading {
        // A subject was named, and nothing that could not be read.
        bool named = false;
        std::string_view zone;
    };
    struct PieceReading {
        // A part names something that cannot be read: no clock can be told for the text.
        bool unreadable = false;
        // The zones of the subjects its parts name, in order.
        std::vector<std::string_view> zones;
    };
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    static PieceReading readPiece(std::string_view utf8);
    Reading read(std::string_view utf8);

    std::unordered_map<std::string, PieceReading, Hash, std::equal_to<>> m_pieces;
};

}  // namespace plan
