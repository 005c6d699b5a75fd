#include "TimeZones.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Blanks.h"
#include "Cp1251.h"

namespace plan {
namespace {

constexpr Subject kSubjects[] = {
#include "Subjects.inc"
};

// A word of a text read as it is written, with what it stands for where it is short.
struct Word {
    std::string_view written;
    std::string_view meaning;
};

// Words that name a place below a subject (a district, a municipal okrug, a village): a part
// of a text that holds one lies in the subject named beside it. Abbreviations are read as the
// letters between their dots and hyphens ("р-н" is "р" and "н").
constexpr Word kPlaceWords[] = {
    {"район", "район"},
    {"р", "р-н: район"},
    {"мр", "МР: муниципальный район"},
    {"м", "м. р-н, м.о.: муниципальный"},
    {"муниципальный", "муниципальный район, округ"},
    {"мо", "МО: муниципальное образование"},
    {"о", "г.о., м.о.: городской, муниципальный округ"},
    {"городской", "городской округ, городское поселение"},
    {"сельское", "сельское поселение"},
    {"поселение", "поселение"},
    {"зато", "ЗАТО: закрытое административно-территориальное образование"},
    {"тер", "тер.: территория"},
    {"мкр", "мкр.: микрорайон"},
    {"пгт", "пгт: посёлок городского типа"},
    {"рп", "рп: рабочий посёлок"},
    {"рабочий", "рабочий посёлок"},
    {"кп", "кп: курортный посёлок"},
    {"поселок", "посёлок"},
    {"пос", "пос.: посёлок"},
    {"п", "п.: посёлок"},
    {"нп", "нп: населённый пункт"},
    {"снт", "СНТ: садоводческое товарищество"},
    {"село", "село"},
    {"с", "с.: село"},
    {"деревня", "деревня"},
    {"д", "д.: деревня"},
    {"станица", "станица"},
    {"ст", "ст.: станица"},
    {"хутор", "хутор"},
    {"х", "х.: хутор"},
    {"аул", "аул"},
    {"улус", "улус"},
};

// Words that open a town's name; a town that is not itself a subject lies in one.
constexpr Word kTownWords[] = {{"г", "г.: город"}, {"город", "город"}, {"гор", "гор.: город"}};

using Words = std::vector<std::string>;

// Lower case, in the code page, ё as е; letters only.
Words wordsOf(std::string_view utf8) {
    Words words;
    std::string word;
    for (const char c : text::cp1251FromUtf8(utf8)) {
        const auto lower = text::cp1251ToLower(static_cast<unsigned char>(c));
        if (text::cp1251IsLetter(lower)) {
            word.push_back(lower == 0xB8 ? '\xE5' : static_cast<char>(lower));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

struct Alternative {
    std::size_t subject;
    Words beginnings;
};

const std::vector<Alternative>& alternatives() {
    static const std::vector<Alternative> all = [] {
        std::vector<Alternative> list;
        for (std::size_t i = 0; i < std::size(kSubjects); ++i) {
            std::string_view words = kSubjects[i].words;
            while (!words.empty()) {
                const std::size_t bar = std::min(words.find('|'), words.size());
                list.push_back({i, wordsOf(words.substr(0, bar))});
                words.remove_prefix(std::min(bar + 1, words.size()));
            }
        }
        return list;
    }();
    return all;
}

bool startsAnyWord(const Words& words, const std::string& beginning) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& w) { return w.starts_with(beginning); });
}

// The words of a list as texts are read: in the code page.
std::vector<std::string> wordList(std::span<const Word> utf8Words) {
    std::vector<std::string> words;
    for (const Word& w : utf8Words) {
        words.push_back(text::cp1251FromUtf8(w.written));
    }
    return words;
}

bool isOneOf(const std::string& word, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

const std::vector<std::string>& placeWords() {
    static const std::vector<std::string> words = wordList(kPlaceWords);
    return words;
}

const std::vector<std::string>& townWords() {
    static const std::vector<std::string> words = wordList(kTownWords);
    return words;
}

}  // namespace

// What a piece of a text says; its parts lie between the words "и".
ZoneReader::PieceReading ZoneReader::readPiece(std::string_view utf8) {
    std::vector<Words> parts(1);
    for (std::string& w : wordsOf(utf8)) {
        if (w == "\xE8") {  // и
            parts.emplace_back();
        } else {
            parts.back().push_back(std::move(w));
        }
    }
    PieceReading reading;
    for (const Words& part : parts) {
        if (part.empty() || std::any_of(part.begin(), part.end(), [](const std::string& w) {
                return isOneOf(w, placeWords());
            })) {
            continue;
        }
        // A town is a subject only when it is one of the three cities that are; any other
        // lies in a subject, whose name a town's may resemble ("г. Кировск", not Kirov's).
        const bool town = isOneOf(part.front(), townWords());
        // The subjects the part names most closely.
        std::size_t best = 0;
        std::vector<std::size_t> found;
        for (const Alternative& a : alternatives()) {
            if ((town && !kSubjects[a.subject].name.starts_with("г. ")) ||
                a.beginnings.size() < best ||
                !std::all_of(a.beginnings.begin(), a.beginnings.end(),
                             [&](const std::string& s) { return startsAnyWord(part, s); })) {
                continue;
            }
            if (a.beginnings.size() > best) {
                best = a.beginnings.size();
                found.clear();
            }
            found.push_back(a.subject);
        }
        if (found.empty()) {
            if (town) {
                continue;
            }
            return {.unreadable = true, .zones = {}};
        }
        for (const std::size_t subject : found) {
            reading.zones.push_back(kSubjects[subject].zone);
        }
    }
    return reading;
}

// Pieces, between '|', '*', ',' and ';', are read once each: the same subject names recur
// in thousands of rows, and an 800 block's territory lists eighty of them.
ZoneReader::Reading ZoneReader::read(std::string_view utf8) {
    Reading reading;
    bool zoneSet = false;
    bool several = false;
    while (true) {
        const std::size_t end = std::min(utf8.find_first_of("|*,;"), utf8.size());
        const std::string_view piece = text::trimmed(utf8.substr(0, end));
        auto it = m_pieces.find(piece);
        if (it == m_pieces.end()) {
            it = m_pieces.emplace(std::string(piece), readPiece(piece)).first;
        }
        if (it->second.unreadable) {
            return {};
        }
        for (const std::string_view zone : it->second.zones) {
            reading.named = true;
            if (zone.empty() || (zoneSet && zone != reading.zone)) {
                several = true;
            }
            reading.zone = zone;
            zoneSet = true;
        }
        if (end == utf8.size()) {
            break;
        }
        utf8.remove_prefix(end + 1);
    }
    if (several) {
        reading.zone = {};
    }
    return reading;
}

std::string_view ZoneReader::zoneOfRegion(std::string_view utf8Region) {
    return read(utf8Region).zone;
}

std::string_view ZoneReader::zoneOfRow(std::string_view utf8Region,
                                       std::string_view utf8Territory) {
    if (!utf8Territory.empty()) {
        if (const Reading territory = read(utf8Territory); territory.named) {
            return territory.zone;
        }
    }
    return read(utf8Region).zone;
}

std::span<const Subject> subjects() {
    return kSubjects;
}

}  // namespace plan
