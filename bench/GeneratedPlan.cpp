/*
 * Builds made-up registry files as strings in memory, three of them from the code tables below and
 * the fourth by generatedRegistry. A file from the tables starts with a byte order mark and a
 * header, then gains drawn rows until it reaches a target counted in characters. One Draw is
 * handed by reference through all the steps of a file, so adding, removing or reordering a draw
 * changes every row after it. Each file starts with a fresh Draw, so its content does not depend
 * on which files were made before.
 */
#include "GeneratedPlan.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "GeneratedRegistry.h"
#include "TimeZones.h"

namespace {

// One area code with its main town and its region. The town has to start with a short prefix and a
// space, as in "г. Чита", because geographic cuts the name after the first space.
struct Code {
    int code;
    std::string_view town;
    std::string_view subject;
};

// Kept in ascending order of code, here and in the two tables below, because geographic writes the
// codes in the order of the table.
constexpr Code k3xx[] = {
    {301, "г. Улан-Удэ", "Республика Бурятия"},
    {302, "г. Чита", "Забайкальский край"},
    {341, "г. Ижевск", "Удмуртская Республика"},
    {342, "г. Пермь", "Пермский край"},
    {343, "г. Екатеринбург", "Свердловская область"},
    {345, "г. Тюмень", "Тюменская область"},
    {346, "г. Сургут", "Ханты-Мансийский автономный округ - Югра"},
    {347, "г. Уфа", "Республика Башкортостан"},
    {349, "г. Салехард", "Ямало-Ненецкий автономный округ"},
    {351, "г. Челябинск", "Челябинская область"},
    {352, "г. Курган", "Курганская область"},
    {353, "г. Оренбург", "Оренбургская область"},
    {365, "г. Симферополь", "Республика Крым"},
    {381, "г. Омск", "Омская область"},
    {382, "г. Томск", "Томская область"},
    {383, "г. Новосибирск", "Новосибирская область"},
    {384, "г. Кемерово", "Кемеровская область - Кузбасс"},
    {385, "г. Барнаул", "Алтайский край"},
    {388, "г. Горно-Алтайск", "Республика Алтай"},
    {390, "г. Абакан", "Республика Хакасия"},
    {391, "г. Красноярск", "Красноярский край"},
    {394, "г. Кызыл", "Республика Тыва"},
    {395, "г. Иркутск", "Иркутская область"},
};

// Where town and subject are the same, as for 495 and 499, geographic writes the name only once.
constexpr Code k4xx[] = {
    {401, "г. Калининград", "Калининградская область"},
    {411, "г. Якутск", "Республика Саха (Якутия)"},
    {413, "г. Магадан", "Магаданская область"},
    {415, "г. Петропавловск-Камчатский", "Камчатский край"},
    {416, "г. Благовещенск", "Амурская область"},
    {421, "г. Хабаровск", "Хабаровский край"},
    {423, "г. Владивосток", "Приморский край"},
    {424, "г. Южно-Сахалинск", "Сахалинская область"},
    {426, "г. Биробиджан", "Еврейская автономная область"},
    {427, "г. Анадырь", "Чукотский автономный округ"},
    {471, "г. Курск", "Курская область"},
    {472, "г. Белгород", "Белгородская область"},
    {473, "г. Воронеж", "Воронежская область"},
    {474, "г. Липецк", "Липецкая область"},
    {475, "г. Тамбов", "Тамбовская область"},
    {481, "г. Смоленск", "Смоленская область"},
    {482, "г. Тверь", "Тверская область"},
    {483, "г. Брянск", "Брянская область"},
    {484, "г. Калуга", "Калужская область"},
    {485, "г. Ярославль", "Ярославская область"},
    {486, "г. Орел", "Орловская область"},
    {487, "г. Тула", "Тульская область"},
    {491, "г. Рязань", "Рязанская область"},
    {492, "г. Владимир", "Владимирская область"},
    {493, "г. Иваново", "Ивановская область"},
    {494, "г. Кострома", "Костромская область"},
    {495, "г. Москва", "г. Москва"},
    {496, "г. Подольск", "Московская область"},
    {498, "г. Химки", "Московская область"},
    {499, "г. Москва", "г. Москва"},
};

// nonGeographic also draws from this table when a row's territory is a single subject.
constexpr Code k8xx[] = {
    {811, "г. Псков", "Псковская область"},
    {812, "г. Санкт-Петербург", "г. Санкт-Петербург"},
    {813, "г. Гатчина", "Ленинградская область"},
    {814, "г. Петрозаводск", "Республика Карелия"},
    {815, "г. Мурманск", "Мурманская область"},
    {816, "г. Великий Новгород", "Новгородская область"},
    {817, "г. Вологда", "Вологодская область"},
    {818, "г. Архангельск", "Архангельская область"},
    {821, "г. Сыктывкар", "Республика Коми"},
    {831, "г. Нижний Новгород", "Нижегородская область"},
    {833, "г. Киров", "Кировская область"},
    {834, "г. Саранск", "Республика Мордовия"},
    {835, "г. Чебоксары", "Чувашская Республика - Чувашия"},
    {836, "г. Йошкар-Ола", "Республика Марий Эл"},
    {841, "г. Пенза", "Пензенская область"},
    {842, "г. Ульяновск", "Ульяновская область"},
    {843, "г. Казань", "Республика Татарстан"},
    {844, "г. Волгоград", "Волгоградская область"},
    {845, "г. Саратов", "Саратовская область"},
    {846, "г. Самара", "Самарская область"},
    {847, "г. Элиста", "Республика Калмыкия"},
    {851, "г. Астрахань", "Астраханская область"},
    {861, "г. Краснодар", "Краснодарский край"},
    {863, "г. Ростов-на-Дону", "Ростовская область"},
    {865, "г. Ставрополь", "Ставропольский край"},
    {866, "г. Нальчик", "Кабардино-Балкарская Республика"},
    {867, "г. Владикавказ", "Республика Северная Осетия - Алания"},
    {869, "г. Севастополь", "г. Севастополь"},
    {871, "г. Грозный", "Чеченская Республика"},
    {872, "г. Махачкала", "Республика Дагестан"},
    {873, "г. Магас", "Республика Ингушетия"},
    {877, "г. Майкоп", "Республика Адыгея"},
    {878, "г. Черкесск", "Карачаево-Черкесская Республика"},
};

// The position in this array also sets the tax number, so an operator has the same one in every
// row.
constexpr std::array<std::string_view, 6> kOperators = {
    "ПАО \"Ростелеком\"",
    "ООО \"Объединенные Телекоммуникационные Сети Связи\"",
    "АО \"Компания ТрансТелеКом\"",
    "ПАО \"Московская городская телефонная сеть\"",
    "ООО \"Телеком-Регион\"",
    "ФГУП \"Государственная корпорация по организации воздушного движения\"",
};

constexpr std::array<std::string_view, 8> kDistricts = {
    "м.р-н Кабанский, с.п. Байкало-Кударинское",
    "г.о. город",
    "м.р-н Прибайкальский, с.п. Турунтаевское, с. Турунтаево",
    "м.р-н Тарбагатайский, с.п. Нижнесаянтуйское",
    "г.о. закрытое административно-территориальное образование",
    "м.р-н Северо-Байкальский, г.п. поселок Нижнеангарск",
    "м.о. Центральный, внутригородская территория",
    "м.р-н Заиграевский, г.п. поселок Онохой",
};

// A SplitMix64 generator with a fixed seed. Its results rest only on unsigned 64-bit arithmetic,
// so they are the same on every platform.
class Draw {
  public:
    // Gives a value from 0 to bound - 1. The bound must not be zero, since it is the divisor.
    std::uint64_t below(std::uint64_t bound) {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % bound;
    }

  private:
    std::uint64_t m_state = 2026;
};

// Counts UTF-8 characters by leaving out continuation bytes, those of the form 10xxxxxx. "г. Чита"
// is 12 bytes but 7 characters.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// The upper bound is inclusive: from 120 with size 10 gives "0000120;0000129;10". The size must be
// at least 1, and from + size at most 10,000,000, or the bounds outgrow seven digits.
void appendRow(std::string& out, int code, std::uint64_t from, std::uint64_t size,
               std::string_view op, std::string_view region, std::string_view territory,
               std::uint64_t tax) {
    char bounds[64];
    std::snprintf(bounds, sizeof bounds, "%d;%07llu;%07llu;%llu;", code,
                  static_cast<unsigned long long>(from),
                  static_cast<unsigned long long>(from + size - 1),
                  static_cast<unsigned long long>(size));
    out.append(bounds).append(op).push_back(';');
    out.append(region).push_back(';');
    out.append(territory).push_back(';');
    out.append(std::to_string(tax)).push_back('\n');
}

// Blocks of the codes' numbers, mostly small, in the order of the codes and their numbers as
// the real files list them, until the file holds `target` characters.
template <std::size_t N>
std::string geographic(const Code (&codes)[N], std::size_t target, Draw& draw) {
    // The UTF-8 byte order mark, which characters() counts as one.
    std::string out = "\xEF\xBB\xBF";
    out += "АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\n";
    std::size_t c = 0;
    std::uint64_t next = 0;
    for (std::size_t count = characters(out); count < target;) {
        // Marks where the new row begins, so that only the row is counted below. Counting the
        // whole text again each time would make the work grow with the square of the file.
        const std::size_t before = out.size();
        // Each code takes its share of the file.
        if (count > target * (c + 1) / N && c + 1 < N) {
            // With 23 codes and a target of 9,000,000 the first code ends once 391,304 characters
            // are passed. The last code has no successor and fills the rest. Numbers start again
            // from zero for each code.
            ++c;
            next = 0;
        }
        const Code& code = codes[c];
        // One block in three is a single number, and only one in nine holds 10,000.
        static constexpr std::uint64_t kSizes[] = {1, 1, 1, 2, 5, 10, 100, 1000, 10000};
        const std::uint64_t size = kSizes[draw.below(std::size(kSizes))];
        if (next + size > 10'000'000) {
            continue;  // the code is full: its share is spent
        }
        const std::uint64_t from = next;
        // Leaves a gap of zero, one or two block sizes. A block of 100 at 500 puts the next at
        // 600, 700 or 800, so blocks of one code never overlap and some numbers belong to none.
        next += size + draw.below(3) * size;
        std::string region;
        // About half the rows name the town before the subject, as in "г. Чита|Забайкальский
        // край". The draw stands first in the condition, so it is used up even where the two names
        // are equal.
        if (draw.below(2) == 0 && code.town != code.subject) {
            region.append(code.town).push_back('|');
        }
        region.append(code.subject);
        std::string territory(kDistricts[draw.below(kDistricts.size())]);
        territory.push_back(' ');
        // Drops the prefix up to the first space only, so "г. Великий Новгород" keeps both words
        // of its name.
        territory.append(code.town.substr(code.town.find(' ') + 1));
        const std::size_t op = draw.below(kOperators.size());
        // Operator 2 gets 7715838222. The largest index still gives a ten-digit number.
        appendRow(out, code.code, from, size, kOperators[op], region, territory,
                  7700000000ull + op * 7'919'111);
        count += characters(std::string_view(out).substr(before));
    }
    return out;
}

// Fills the first half with the geographic 8xx codes, which also brings the byte order mark and
// the header, and the rest with rows for 800 to 809.
std::string nonGeographic(std::size_t target, Draw& draw) {
    // The country's subjects, as the 800 blocks list them.
    std::string everywhere;
    for (const plan::Subject& s : plan::subjects()) {
        // Leaves out the entries whose names contain either word, so the joined list holds only
        // the remaining subjects.
        if (s.name.find("федеральный") == std::string_view::npos &&
            s.name.find("Федерация") == std::string_view::npos) {
            if (!everywhere.empty()) {
                everywhere.append(", ");
            }
            everywhere.append(s.name);
        }
    }
    std::string out = geographic(k8xx, target / 2, draw);
    std::uint64_t from800 = 0;
    for (std::size_t count = characters(out); count < target;) {
        const std::size_t before = out.size();
        // Three rows in four are for 800; the others spread evenly over 801 to 809.
        const bool free = draw.below(4) != 0;
        const int code = free ? 800 : 801 + static_cast<int>(draw.below(9));
        const std::uint64_t size = draw.below(2) == 0 ? 1 : 1000;
        // One counter serves all ten codes. It starts over before a block would pass 9999999,
        // which keeps the bounds at seven digits.
        if (from800 + size > 10'000'000) {
            from800 = 0;
        }
        const std::size_t op = draw.below(kOperators.size());
        // Two rows in three carry the list of the whole country, so these rows are far longer than
        // the geographic ones.
        const std::string territory = draw.below(3) == 0
                                          ? std::string(k8xx[draw.below(std::size(k8xx))].subject)
                                          : everywhere;
        appendRow(out, code, from800, size, kOperators[op], "Российская Федерация", territory,
                  7700000000ull + op * 7'919'111);
        count += characters(std::string_view(out).substr(before));
        // Leaves two block sizes free after each block: one of 1000 numbers at 0 is followed by
        // one at 3000.
        from800 += size * 3;
    }
    return out;
}

}  // namespace

// The targets are characters, not bytes, so the Cyrillic text makes the files larger than these
// figures. The row that reaches the target is still written whole. The mobile file takes a number
// of rows instead and does not use draw.
std::string generatedPlanFile(PlanFile file) {
    Draw draw;
    switch (file) {
        case PlanFile::Abc3xx:
            return geographic(k3xx, 9'000'000, draw);
        case PlanFile::Abc4xx:
            return geographic(k4xx, 6'000'000, draw);
        case PlanFile::Abc8xx:
            return nonGeographic(8'000'000, draw);
        case PlanFile::Def9xx:
            return generatedRegistry(17'000);
    }
    return {};
}

// Returns string literals, so the caller must not free them. The name has no folder; generate_plan
// puts its own in front.
const char* planFileName(PlanFile file) {
    switch (file) {
        case PlanFile::Abc3xx:
            return "ABC-3xx.csv";
        case PlanFile::Abc4xx:
            return "ABC-4xx.csv";
        case PlanFile::Abc8xx:
            return "ABC-8xx.csv";
        case PlanFile::Def9xx:
            return "DEF-9xx.csv";
    }
    return "";
}
