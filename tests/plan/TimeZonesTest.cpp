#include "TimeZones.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Kinds.h"

namespace {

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

TEST(TimeZones, EverySubjectIsFoundByItsOwnName) {
    for (const plan::Subject& s : plan::subjects()) {
        EXPECT_EQ(plan::zoneOfRegion(s.name), s.zone) << s.name;
    }
}

struct SpellingCase {
    std::string_view region;
    std::string_view zone;
};

TEST(TimeZones, ReadsTheRegionsAsTheRegistryWritesThem) {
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
    for (const SpellingCase& c : cases) {
        EXPECT_EQ(plan::zoneOfRegion(c.region), c.zone) << c.region;
    }
    // One reader for all, twice over: what it remembers of one text must not answer another.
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
    EXPECT_EQ(plan::zoneOfRow("Российская Федерация", "Новосибирская область"), "Asia/Novosibirsk");
    EXPECT_EQ(plan::zoneOfRow("Российская Федерация",
                              "Республика Адыгея (Адыгея), Алтайский край, Амурская область"),
              "");
    EXPECT_EQ(plan::zoneOfRow("Республика Татарстан", "г.о. город Казань"), "Europe/Moscow");
    EXPECT_EQ(plan::zoneOfRow("Красноярский край", ""), "Asia/Krasnoyarsk");
}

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
