#include "NumberReader.h"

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

NumberReader::Reading NumberReader::readPhone(std::string_view text) {
    Phone.assign(text);
    if (!PRE.RegexTest(Phone, patterns::kKeyword)) {
        m_scratch.clear();
        // A failed extraction leaves the scratch empty: no number.
        swallow(
            PRE.RegexExtract(patterns::kNumber, patterns::kNumberReplacement, Phone, m_scratch));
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

LookupResult NumberReader::LookupNumber(const Tables& tables, std::string_view text) {
    const Reading reading = readPhone(text);
    if (reading.decided) {
        return {.Outcome = *reading.decided};
    }
    const int row = tables.firstRange(numberIndex(Phone));
    if (row < 0) {
        return {.Outcome = Verdict::NotFound, .Phone = Phone};
    }
    const RangeTable& ranges = tables.ranges();
    FoundOpsos.assign(ranges.Opsos[row].view());
    FoundRegion.assign(ranges.Region[row].view());
    FoundDate.assign(ranges.RegDate[row].view());

    LookupResult result{.Outcome = Verdict::Found,
                        .Phone = Phone,
                        .Opsos = FoundOpsos,
                        .Region = FoundRegion,
                        .RegDate = FoundDate};
    if (const int link = tables.firstLink(linkKey(FoundOpsos, FoundRegion, m_key)); link >= 0) {
        const LinkTable& links = tables.links();
        result.LinkFound = true;
        result.Link1.assign(links.Link1[link].view());
        result.Link2.assign(links.Link2[link].view());
        result.LogoIndex.assign(links.LogoIndex[link].view());
    }
    return result;
}

std::string NumberReader::groupedNumber(std::string_view numberText) {
    std::string grouped;
    // A failed replacement leaves nothing to show.
    swallow(
        PRE.RegexReplace(numberText, patterns::kGrouping, patterns::kGroupingReplacement, grouped));
    return grouped;
}

}  // namespace directory
