/*
 * Checks the table that ties the country's subjects to time zones, the reading of region and
 * territory texts into a zone, and the kinds of dialling codes. The zones are tested against two
 * outside measures: the system's time-zone files, and a list of clock hours kept here by hand. An
 * empty zone is a proper answer throughout, for a text that covers several clocks or can't be
 * read.
 */
#include "TimeZones.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Kinds.h"

namespace {

// Many subjects share a zone, so the set leaves one check for each distinct name. A misspelled
// name has to be caught here, because the C library does not report an unknown TZ: glibc quietly
// falls back to UTC.
TEST(TimeZones, EveryZoneInTheTableIsInTheSystemsTimeZoneData) {
    std::set<std::string_view> zones;
    for (const plan::Subject& s : plan::subjects()) {
        if (!s.zone.empty()) {
            zones.insert(s.zone);
        }
    }
    ASSERT_GT(zones.size(), 20u);
    for (const std::string_view zone : zones) {
        struct stat st {};
        EXPECT_EQ(::stat(("/usr/share/zoneinfo/" + std::string(zone)).c_str(), &st), 0) << zone;
    }
}

// Hours ahead of UTC that a subject's clock keeps, as the law on the calculation of time sets
// it; kSeveral where the area keeps more than one clock.
constexpr int kSeveral = 99;

struct SubjectClock {
    std::string_view name;
    int hours;
};

// The names must match plan::subjects() letter for letter, long dashes included, and the two must
// have the same number of entries: a subject added to the table needs its row here too. Former
// regions, federal districts and the country as a whole are entries like the others.
constexpr SubjectClock kClocks[] = {
    {"Республика Адыгея", 3},
    {"Республика Алтай", 7},
    {"Республика Башкортостан", 5},
    {"Республика Бурятия", 8},
    {"Республика Дагестан", 3},
    {"Донецкая Народная Республика", 3},
    {"Республика Ингушетия", 3},
    {"Кабардино-Балкарская Республика", 3},
    {"Республика Калмыкия", 3},
    {"Карачаево-Черкесская Республика", 3},
    {"Республика Карелия", 3},
    {"Республика Коми", 3},
    {"Республика Крым", 3},
    {"Луганская Народная Республика", 3},
    {"Республика Марий Эл", 3},
    {"Республика Мордовия", 3},
    {"Республика Саха (Якутия)", kSeveral},
    {"Республика Северная Осетия — Алания", 3},
    {"Республика Татарстан", 3},
    {"Республика Тыва", 7},
    {"Удмуртская Республика", 4},
    {"Республика Хакасия", 7},
    {"Чеченская Республика", 3},
    {"Чувашская Республика", 3},
    {"Алтайский край", 7},
    {"Забайкальский край", 9},
    {"Камчатский край", 12},
    {"Краснодарский край", 3},
    {"Красноярский край", 7},
    {"Пермский край", 5},
    {"Приморский край", 10},
    {"Ставропольский край", 3},
    {"Хабаровский край", 10},
    {"Амурская область", 9},
    {"Архангельская область", 3},
    {"Астраханская область", 4},
    {"Белгородская область", 3},
    {"Брянская область", 3},
    {"Владимирская область", 3},
    {"Волгоградская область", 3},
    {"Вологодская область", 3},
    {"Воронежская область", 3},
    {"Запорожская область", 3},
    {"Ивановская область", 3},
    {"Иркутская область", 8},
    {"Калининградская область", 2},
    {"Калужская область", 3},
    {"Кемеровская область — Кузбасс", 7},
    {"Кировская область", 3},
    {"Костромская область", 3},
    {"Курганская область", 5},
    {"Курская область", 3},
    {"Ленинградская область", 3},
    {"Липецкая область", 3},
    {"Магаданская область", 11},
    {"Московская область", 3},
    {"Мурманская область", 3},
    {"Нижегородская область", 3},
    {"Новгородская область", 3},
    {"Новосибирская область", 7},
    {"Омская область", 6},
    {"Оренбургская область", 5},
    {"Орловская область", 3},
    {"Пензенская область", 3},
    {"Псковская область", 3},
    {"Ростовская область", 3},
    {"Рязанская область", 3},
    {"Самарская область", 4},
    {"Саратовская область", 4},
    {"Сахалинская область", 11},
    {"Свердловская область", 5},
    {"Смоленская область", 3},
    {"Тамбовская область", 3},
    {"Тверская область", 3},
    {"Томская область", 7},
    {"Тульская область", 3},
    {"Тюменская область", 5},
    {"Ульяновская область", 4},
    {"Херсонская область", 3},
    {"Челябинская область", 5},
    {"Ярославская область", 3},
    {"г. Москва", 3},
    {"г. Санкт-Петербург", 3},
    {"г. Севастополь", 3},
    {"Еврейская автономная область", 10},
    {"Ненецкий автономный округ", 3},
    {"Ханты-Мансийский автономный округ — Югра", 5},
    {"Чукотский автономный округ", 12},
    {"Ямало-Ненецкий автономный округ", 5},
    {"Агинский Бурятский округ", 9},
    {"Коми-Пермяцкий округ", 5},
    {"Корякский округ", 12},
    {"Таймырский (Долгано-Ненецкий) округ", 7},
    {"Усть-Ордынский Бурятский округ", 8},
    {"Эвенкийский автономный округ", 7},
    {"Читинская область", 9},
    {"Камчатская область", 12},
    {"Пермская область", 5},
    {"Центральный федеральный округ", 3},
    {"Северо-Кавказский федеральный округ", 3},
    {"Уральский федеральный округ", 5},
    {"Северо-Западный федеральный округ", kSeveral},
    {"Южный федеральный округ", kSeveral},
    {"Приволжский федеральный округ", kSeveral},
    {"Сибирский федеральный округ", kSeveral},
    {"Дальневосточный федеральный округ", kSeveral},
    {"Российская Федерация", kSeveral},
};

// Hours ahead of UTC that the system's time-zone data gives a zone in January 2026.
int hoursAhead(std::string_view zone) {
    const std::string before = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
    ::setenv("TZ", (":" + std::string(zone)).c_str(), 1);
    ::tzset();
    // A fixed moment keeps the result independent of the day the test runs. localtime_r is not
    // required to look at TZ by itself, so the tzset call before it is what brings the zone into
    // force.
    const std::time_t when = 1768478400;  // 2026-01-15 12:00 UTC
    std::tm local{};
    ::localtime_r(&when, &local);
    ::setenv("TZ", before.c_str(), 1);
    ::tzset();
    // tm_gmtoff is in seconds east of UTC, so 10800 gives 3. The division drops any part of an
    // hour, which is enough for a list kept in whole hours.
    return static_cast<int>(local.tm_gmtoff / 3600);
}

TEST(TimeZones, EverySubjectIsFoundByItsOwnName) {
    plan::ZoneReader reader;
    for (const SubjectClock& c : kClocks) {
        const std::string_view zone = reader.zoneOfRegion(c.name);
        if (c.hours == kSeveral) {
            EXPECT_EQ(zone, "") << c.name;
        } else {
            // Checked apart from the hours, so that a name that was not found can be told from one
            // given the wrong clock.
            EXPECT_FALSE(zone.empty()) << c.name;
            EXPECT_EQ(hoursAhead(zone), c.hours) << c.name << ": " << zone;
        }
    }
    // The table names no subject this list does not.
    std::set<std::string_view> named;
    for (const SubjectClock& c : kClocks) {
        named.insert(c.name);
    }
    for (const plan::Subject& s : plan::subjects()) {
        EXPECT_TRUE(named.contains(s.name)) << s.name;
    }
    // Needed for the kSeveral rows above all. A name the reader doesn't know also gives an empty
    // zone, so a misspelled row of that sort would pass the first loop; it shows here as one row
    // too many.
    EXPECT_EQ(plan::subjects().size(), std::size(kClocks));
}

struct SpellingCase {
    std::string_view region;
    std::string_view zone;
};

TEST(TimeZones, ReadsTheRegionsAsTheRegistryWritesThem) {
    // Subjects joined by "и", "|" or "*" give a zone when their clocks agree, as Moscow and its
    // region do, and nothing when they differ, as in "Москва|Новосибирская область". A town or
    // district beside a subject doesn't spoil the answer: "г. Норильск|Красноярский край" is read
    // as the territory alone.
    const SpellingCase cases[] = {
        {"г. Москва и Московская область", "Europe/Moscow"},
        {"Москва и Московская область", "Europe/Moscow"},
        {"Ростовская обл.", "Europe/Moscow"},
        {"Республика Татарстан", "Europe/Moscow"},
        {"Татарстан Республика", "Europe/Moscow"},
        {"Республика Донецкая Народная", "Europe/Moscow"},
        {"г. Норильск|Красноярский край", "Asia/Krasnoyarsk"},
        {"Архангельская область * Ненецкий автономный округ", "Europe/Moscow"},
        {"Корякский округ|Камчатский край", "Asia/Kamchatka"},
        {"Ямало-Ненецкий АО", "Asia/Yekaterinburg"},
        {"Ханты - Мансийский - Югра АО", "Asia/Yekaterinburg"},
        {"Кемеровская область - Кузбасс", "Asia/Novokuznetsk"},
        {"Республика Северная Осетия - Алания", "Europe/Moscow"},
        {"Удмуртская Республика", "Europe/Samara"},
        {"г. Санкт-Петербург и Ленинградская область", "Europe/Moscow"},
        {"Республика Крым и г. Севастополь", "Europe/Simferopol"},
        {"Калининградская обл.", "Europe/Kaliningrad"},
        {"г. Кировск|Мурманская область", "Europe/Moscow"},
        {"р-н Кабанский|Республика Бурятия", "Asia/Irkutsk"},
        // Several clocks, or nothing that can be read.
        {"Российская Федерация", ""},
        {"Сибирский федеральный округ", ""},
        {"Республика Саха (Якутия)", ""},
        {"Москва|Новосибирская область", ""},
        {"-", ""},
        {"", ""},
        {"Байконур", ""},
    };
    // A reader for each, then one for all, twice over: what it remembers of one text must not
    // answer another.
    for (const SpellingCase& c : cases) {
        // A new reader has nothing to remember, so a failure here means a misread spelling, while
        // one only in the loop below points to what is kept between calls.
        EXPECT_EQ(plan::ZoneReader().zoneOfRegion(c.region), c.zone) << c.region;
    }
    plan::ZoneReader reader;
    for (int pass = 0; pass < 2; ++pass) {
        for (const SpellingCase& c : cases) {
            EXPECT_EQ(reader.zoneOfRegion(c.region), c.zone) << c.region << ", pass " << pass;
        }
    }
}

TEST(TimeZones, TheTerritoryColumnDecidesWhereItNamesSubjects) {
    // The 8-column form names subjects, comma-separated; a town or district there is read in
    // the region's subject.
    plan::ZoneReader reader;
    EXPECT_EQ(reader.zoneOfRow("Российская Федерация", "Новосибирская область"),
              "Asia/Novosibirsk");
    // The three subjects keep UTC+3, +7 and +9, so no single zone fits the row.
    EXPECT_EQ(reader.zoneOfRow("Российская Федерация",
                               "Республика Адыгея (Адыгея), Алтайский край, Амурская область"),
              "");
    // The territory names a town and no subject, so the region decides, as it does for the empty
    // territory below.
    EXPECT_EQ(reader.zoneOfRow("Республика Татарстан", "г.о. город Казань"), "Europe/Moscow");
    EXPECT_EQ(reader.zoneOfRow("Красноярский край", ""), "Asia/Krasnoyarsk");
}

// The first digit doesn't settle the kind: 800, 804 and 812 all begin with 8 and give three
// different ones.
TEST(Kinds, FollowTheCodeAlone) {
    EXPECT_EQ(plan::kindOfCode(916), plan::Kind::Mobile);
    EXPECT_EQ(plan::kindOfCode(800), plan::Kind::Freephone);
    EXPECT_EQ(plan::kindOfCode(804), plan::Kind::NonGeographic);
    EXPECT_EQ(plan::kindOfCode(812), plan::Kind::Geographic);
    EXPECT_EQ(plan::kindOfCode(495), plan::Kind::Geographic);
    EXPECT_EQ(plan::kindOfCode(301), plan::Kind::Geographic);
    EXPECT_EQ(plan::kindName(plan::Kind::NonGeographic), "non-geographic");
}

}  // namespace
