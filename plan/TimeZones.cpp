#include "TimeZones.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Blanks.h"
#include "Cp1251.h"

namespace plan {
namespace {

// One line a subject. The zone is the one IANA names after a city in the subject where there
// is one; where there is none, the zone whose rules give the clock kept there today, noted.
constexpr Subject kSubjects[] = {
    // Republics.
    {"Республика Адыгея", "Europe/Moscow", "адыге"},            // Moscow time, as Maykop keeps
    {"Республика Алтай", "Asia/Barnaul", "алтай"},              // Barnaul's clock, UTC+7
    {"Республика Башкортостан", "Asia/Yekaterinburg", "башк"},  // UTC+5, as Ufa keeps
    {"Республика Бурятия", "Asia/Irkutsk", "бурят"},            // Irkutsk's clock, UTC+8
    {"Республика Дагестан", "Europe/Moscow", "дагестан"},       // Moscow time
    {"Донецкая Народная Республика", "Europe/Moscow", "донецк|днр"},  // Moscow time since 2014
    {"Республика Ингушетия", "Europe/Moscow", "ингуш"},               // Moscow time
    {"Кабардино-Балкарская Республика", "Europe/Moscow", "кабардин|балкар"},  // Moscow time
    {"Республика Калмыкия", "Europe/Moscow", "калмык"},                       // Moscow time
    {"Карачаево-Черкесская Республика", "Europe/Moscow", "карачаев|черкес"},  // Moscow time
    {"Республика Карелия", "Europe/Moscow", "карел"},                         // Moscow time
    {"Республика Коми", "Europe/Moscow", "коми"},                             // Moscow time
    {"Республика Крым", "Europe/Simferopol", "крым"},
    {"Луганская Народная Республика", "Europe/Moscow", "луганск|лнр"},  // Moscow time since 2014
    {"Республика Марий Эл", "Europe/Moscow", "марий"},                  // Moscow time
    {"Республика Мордовия", "Europe/Moscow", "мордов"},                 // Moscow time
    {"Республика Саха (Якутия)", "", "саха якут|якут"},  // three clocks: UTC+9, +10 and +11
    {"Республика Северная Осетия — Алания", "Europe/Moscow", "осет|алан"},  // Moscow time
    {"Республика Татарстан", "Europe/Moscow", "татарстан|татари"},          // Moscow time
    {"Республика Тыва", "Asia/Krasnoyarsk", "тыв|тува"},      // Krasnoyarsk's clock, UTC+7
    {"Удмуртская Республика", "Europe/Samara", "удмурт"},     // Samara's clock, UTC+4
    {"Республика Хакасия", "Asia/Krasnoyarsk", "хакас"},      // Krasnoyarsk's clock, UTC+7
    {"Чеченская Республика", "Europe/Moscow", "чечен|чечн"},  // Moscow time
    {"Чувашская Республика", "Europe/Moscow", "чуваш"},       // Moscow time
    // Krais.
    {"Алтайский край", "Asia/Barnaul", "алтайск"},
    {"Забайкальский край", "Asia/Chita", "забайкальск"},
    {"Камчатский край", "Asia/Kamchatka", "камчатск"},
    {"Краснодарский край", "Europe/Moscow", "краснодар|кубан"},  // Moscow time
    {"Красноярский край", "Asia/Krasnoyarsk", "красноярск"},
    {"Пермский край", "Asia/Yekaterinburg", "пермск"},  // UTC+5, as Yekaterinburg keeps
    {"Приморский край", "Asia/Vladivostok", "приморск"},
    {"Ставропольский край", "Europe/Moscow", "ставропол"},  // Moscow time
    {"Хабаровский край", "Asia/Vladivostok", "хабаровск"},  // Vladivostok's clock, UTC+10
    // Oblasts.
    {"Амурская область", "Asia/Yakutsk", "амурск"},             // Yakutsk's clock, UTC+9
    {"Архангельская область", "Europe/Moscow", "архангельск"},  // Moscow time
    {"Астраханская область", "Europe/Astrakhan", "астрахан"},
    {"Белгородская область", "Europe/Moscow", "белгород"},  // Moscow time
    {"Брянская область", "Europe/Moscow", "брянск"},        // Moscow time
    {"Владимирская область", "Europe/Moscow", "владимир"},  // Moscow time
    {"Волгоградская область", "Europe/Volgograd", "волгоград"},
    {"Вологодская область", "Europe/Moscow", "вологод"},  // Moscow time
    {"Воронежская область", "Europe/Moscow", "воронеж"},  // Moscow time
    {"Запорожская область", "Europe/Moscow", "запорож"},  // Moscow time, as kept there now
    {"Ивановская область", "Europe/Moscow", "иванов"},    // Moscow time
    {"Иркутская область", "Asia/Irkutsk", "иркутск"},
    {"Калининградская область", "Europe/Kaliningrad", "калининград"},
    {"Калужская область", "Europe/Moscow", "калуж"},  // Moscow time
    {"Кемеровская область — Кузбасс", "Asia/Novokuznetsk", "кемеров|кузбасс"},
    {"Кировская область", "Europe/Kirov", "киров"},
    {"Костромская область", "Europe/Moscow", "костром"},      // Moscow time
    {"Курганская область", "Asia/Yekaterinburg", "курган"},   // UTC+5
    {"Курская область", "Europe/Moscow", "курск"},            // Moscow time
    {"Ленинградская область", "Europe/Moscow", "ленинград"},  // Moscow time
    {"Липецкая область", "Europe/Moscow", "липецк"},          // Moscow time
    {"Магаданская область", "Asia/Magadan", "магадан"},
    {"Московская область", "Europe/Moscow", "московск|подмосков"},
    {"Мурманская область", "Europe/Moscow", "мурманск"},      // Moscow time
    {"Нижегородская область", "Europe/Moscow", "нижегород"},  // Moscow time
    {"Новгородская область", "Europe/Moscow", "новгород"},    // Moscow time
    {"Новосибирская область", "Asia/Novosibirsk", "новосибирск"},
    {"Омская область", "Asia/Omsk", "омск"},
    {"Оренбургская область", "Asia/Yekaterinburg", "оренбург"},  // UTC+5
    {"Орловская область", "Europe/Moscow", "орлов|орел"},        // Moscow time
    {"Пензенская область", "Europe/Moscow", "пенз"},             // Moscow time
    {"Псковская область", "Europe/Moscow", "псков"},             // Moscow time
    {"Ростовская область", "Europe/Moscow", "ростов"},           // Moscow time
    {"Рязанская область", "Europe/Moscow", "рязан"},             // Moscow time
    {"Самарская область", "Europe/Samara", "самар"},
    {"Саратовская область", "Europe/Saratov", "саратов"},
    {"Сахалинская область", "Asia/Sakhalin", "сахалин|курил"},  // the Kurils too, UTC+11
    {"Свердловская область", "Asia/Yekaterinburg", "свердловск"},
    {"Смоленская область", "Europe/Moscow", "смоленск"},  // Moscow time
    {"Тамбовская область", "Europe/Moscow", "тамбов"},    // Moscow time
    {"Тверская область", "Europe/Moscow", "тверск"},      // Moscow time
    {"Томская область", "Asia/Tomsk", "томск"},
    {"Тульская область", "Europe/Moscow", "тульск"},       // Moscow time
    {"Тюменская область", "Asia/Yekaterinburg", "тюмен"},  // UTC+5
    {"Ульяновская область", "Europe/Ulyanovsk", "ульяновск"},
    {"Херсонская область", "Europe/Moscow", "херсон"},           // Moscow time, as kept there now
    {"Челябинская область", "Asia/Yekaterinburg", "челябинск"},  // UTC+5
    {"Ярославская область", "Europe/Moscow", "ярослав"},         // Moscow time
    // Cities of federal significance.
    {"г. Москва", "Europe/Moscow", "москв"},
    {"г. Санкт-Петербург", "Europe/Moscow", "петербург"},  // Moscow time
    {"г. Севастополь", "Europe/Simferopol", "севастопол"},
    // The autonomous oblast and okrugs.
    {"Еврейская автономная область", "Asia/Vladivostok", "еврейск"},                  // UTC+10
    {"Ненецкий автономный округ", "Europe/Moscow", "ненецк"},                         // Moscow time
    {"Ханты-Мансийский автономный округ — Югра", "Asia/Yekaterinburg", "ханты|югр"},  // UTC+5
    {"Чукотский автономный округ", "Asia/Anadyr", "чукотск"},
    {"Ямало-Ненецкий автономный округ", "Asia/Yekaterinburg", "ямал ненецк|ямал"},  // UTC+5
    // Former subjects, now parts of others, as older texts name them.
    {"Агинский Бурятский округ", "Asia/Chita", "агинск бурятск|агинск"},
    {"Коми-Пермяцкий округ", "Asia/Yekaterinburg", "коми пермяцк|пермяцк"},  // UTC+5
    {"Корякский округ", "Asia/Kamchatka", "коряк"},
    {"Таймырский (Долгано-Ненецкий) округ", "Asia/Krasnoyarsk", "долган ненецк|таймыр"},
    {"Усть-Ордынский Бурятский округ", "Asia/Irkutsk", "ордынск бурятск|ордынск"},
    {"Эвенкийский автономный округ", "Asia/Krasnoyarsk", "эвенк"},
    {"Читинская область", "Asia/Chita", "читинск"},
    {"Камчатская область", "Asia/Kamchatka", "камчатск"},
    {"Пермская область", "Asia/Yekaterinburg", "пермск"},  // UTC+5
    // Federal districts: some keep one clock, most several.
    {"Центральный федеральный округ", "Europe/Moscow", "центральн федеральн|центральн фо"},
    {"Северо-Кавказский федеральный округ", "Europe/Moscow", "кавказск федеральн|кавказск фо|скфо"},
    {"Уральский федеральный округ", "Asia/Yekaterinburg", "уральск федеральн|уральск фо|урфо"},
    {"Северо-Западный федеральный округ", "", "западн федеральн|западн фо|сзфо"},
    {"Южный федеральный округ", "", "южн федеральн|южн фо|юфо"},
    {"Приволжский федеральный округ", "", "приволжск|пфо"},
    {"Сибирский федеральный округ", "", "сибирск федеральн|сибирск фо|сфо"},
    {"Дальневосточный федеральный округ", "", "дальневосточн|дфо"},
    // The whole country.
    {"Российская Федерация", "", "российск федерац|росси|рф"},
};

// Words that name a place below a subject (a district, a municipal okrug, a village): such a
// part of a text lies in the subject named beside it.
constexpr std::string_view kPlaceWords[] = {
    "район",     "р",   "рп",   "пгт",  "с",       "село", "сельское", "поселение",
    "поселок",   "пос", "п",    "д",    "деревня", "ст",   "станица",  "х",
    "хутор",     "аул", "улус", "мо",   "о",       "м",    "мр",       "муниципальный",
    "городской", "тер", "снт",  "зато", "кп",      "нп",   "мкр",      "рабочий",
};

// Words that open a town's name; a town that is not itself a subject lies in one.
constexpr std::string_view kTownWords[] = {"г", "город", "гор"};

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
    Words stems;
};

const std::vector<Alternative>& alternatives() {
    static const std::vector<Alternative> all = [] {
        std::vector<Alternative> list;
        for (std::size_t i = 0; i < std::size(kSubjects); ++i) {
            std::string_view stems = kSubjects[i].stems;
            while (!stems.empty()) {
                const std::size_t bar = std::min(stems.find('|'), stems.size());
                list.push_back({i, wordsOf(stems.substr(0, bar))});
                stems.remove_prefix(std::min(bar + 1, stems.size()));
            }
        }
        return list;
    }();
    return all;
}

bool startsAnyWord(const Words& words, const std::string& stem) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& w) { return w.starts_with(stem); });
}

// The words of a list as texts are read: in the code page.
std::vector<std::string> wordList(std::span<const std::string_view> utf8Words) {
    std::vector<std::string> words;
    for (const std::string_view w : utf8Words) {
        words.push_back(text::cp1251FromUtf8(w));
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
            if ((town && !kSubjects[a.subject].name.starts_with("г. ")) || a.stems.size() < best ||
                !std::all_of(a.stems.begin(), a.stems.end(),
                             [&](const std::string& s) { return startsAnyWord(part, s); })) {
                continue;
            }
            if (a.stems.size() > best) {
                best = a.stems.size();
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

std::string_view zoneOfRegion(std::string_view utf8Region) {
    return ZoneReader().zoneOfRegion(utf8Region);
}

std::string_view zoneOfRow(std::string_view utf8Region, std::string_view utf8Territory) {
    return ZoneReader().zoneOfRow(utf8Region, utf8Territory);
}

}  // namespace plan
