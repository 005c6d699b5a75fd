/*
 * Builds the whole registry text in memory, row by row, from a generator that starts at the same
 * state on each call. Within a code, a running start moves past the block just written, sometimes
 * back into it and sometimes over a gap. The random choices share one sequence, so adding,
 * dropping or reordering a draw changes the rows after it.
 */
#include "GeneratedRegistry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// Names go out unescaped, quotation marks included, so an entry must not hold a semicolon.
constexpr std::array<std::string_view, 12> kOperators = {
    "ПАО \"Мобильные ТелеСистемы\"",
    "ПАО \"МегаФон\"",
    "ПАО \"Вымпел-Коммуникации\"",
    "ООО \"Т2 Мобайл\"",
    "ООО \"Скартел\"",
    "ПАО \"Ростелеком\"",
    "АО \"Квантум\"",
    "ООО \"ВТБ Мобайл\"",
    "ООО \"Сбербанк-Телеком\"",
    "АО \"Межрегиональный ТранзитТелеком\"",
    "ООО \"Объединенные Телекоммуникационные Сети Связи\"",
    "ФГУП \"Государственная корпорация по организации воздушного движения\"",
};

constexpr std::array<std::string_view, 16> kRegions = {
    "г. Москва и Московская область",
    "г. Санкт-Петербург и Ленинградская область",
    "Республика Татарстан",
    "Краснодарский край",
    "Свердловская область",
    "Новосибирская область",
    "Республика Саха (Якутия)",
    "Ханты-Мансийский автономный округ - Югра",
    "Ямало-Ненецкий автономный округ",
    "Кабардино-Балкарская Республика",
    "Чувашская Республика - Чувашия",
    "Приморский край",
    "Нижегородская область",
    "Ростовская область",
    "Республика Башкортостан",
    "Калининградская область",
};

constexpr std::array<std::string_view, 8> kPlaces = {
    "г.о. город Казань",   "м.р-н Зеленодольский", "г.п. город Зеленодольск",
    "м.р-н Высокогорский", "с.п. Дубъязское",      "г.о. город Набережные Челны",
    "м.р-н Пестречинский", "с.п. Богородское",
};

class Draw {
  public:
    std::uint64_t below(std::uint64_t bound) {
        // splitmix64: the same sequence on every platform, unlike the library's distributions
        m_state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % bound;
    }

  private:
    std::uint64_t m_state = 2026;
};

void appendBound(std::string& out, std::uint64_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%07llu", static_cast<unsigned long long>(n));
    out.append(text);
}

}  // namespace

std::string generatedRegistry(int rows) {
    Draw draw;
    std::string out = "\xEF\xBB\xBF";
    out += "АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\n";
    // Rounded up, so the rows can run out before the codes do: 250 rows give 3 per code, 900 to
    // 982 take 249 of them and 983 gets the last.
    const int perCode = (rows + 99) / 100;
    // Blocks of a code share its ten million numbers; a block is a whole number of steps.
    const std::uint64_t step = std::max<std::uint64_t>(1, 10'000'000ull / perCode / 2);
    int written = 0;
    for (int code = 900; code <= 999 && written < rows; ++code) {
        std::uint64_t from = 0;
        for (int k = 0; k < perCode && written < rows; ++k, ++written) {
            // Step is half an equal share and a block averages two steps, so a code's blocks add
            // up to about its whole range: 1,000 rows mean 10 per code, of 500,000, 1,000,000 or
            // 1,500,000 numbers.
            std::uint64_t size = step * (1 + draw.below(3));
            if (draw.below(50) == 0 && from > step) {
                // listed again inside an earlier block, as the real file has a few
                from -= step;
            }
            // A block running past 9999999 gets a random start instead, and may then overlap
            // earlier ones: a block of 1,000,000 due at 9,500,000 moves to a start below
            // 9,000,000.
            if (from + size > 10'000'000) {
                from = draw.below(10'000'000 - size);
            }
            const std::uint64_t to = from + size - 1;
            out.append(std::to_string(code)).push_back(';');
            appendBound(out, from);
            out.push_back(';');
            appendBound(out, to);
            out.push_back(';');
            out.append(std::to_string(size)).push_back(';');
            // Kept because the tax number is worked out from the same index: entry 2 gives
            // 7700000000 + 2 * 7919111 = 7715838222.
            const std::size_t op = draw.below(kOperators.size());
            out.append(kOperators[op]).push_back(';');
            out.append(kRegions[draw.below(kRegions.size())]).push_back(';');
            // None to three places, repeats possible; with none the column stays empty.
            for (std::uint64_t p = 0, places = draw.below(4); p < places; ++p) {
                if (p > 0) {
                    out.push_back('|');
                }
                out.append(kPlaces[draw.below(kPlaces.size())]);
            }
            out.push_back(';');
            // an operator's tax number is its own
            out.append(std::to_string(7700000000ull + op * 7'919'111)).push_back('\n');
            // some numbers of each code stay unallocated
            from = to + 1 + (draw.below(4) == 0 ? step / 2 : 0);
        }
    }
    return out;
}
