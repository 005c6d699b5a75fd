#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "PerlRegEx.h"
#include "Tables.h"

namespace directory {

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

// What one lookup needs beside the tables: the pattern engine and the texts it works on. Cheap
// to make; each thread has its own, and any number of them read the same tables.
class NumberReader {
  public:
    // The verdict for the text of the number edit.
    LookupResult LookupNumber(const Tables& tables, std::string_view text);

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

    // The engine, lent to the loaders.
    PerlRegEx& engine() { return PRE; }

  private:
    PerlRegEx PRE;
    // The texts of the last lookup, as the lookup keeps them; its result carries them.
    std::string Phone;
    std::string FoundOpsos;
    std::string FoundRegion;
    std::string FoundDate;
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
