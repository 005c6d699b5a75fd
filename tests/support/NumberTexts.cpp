/*
 * Composes texts that hold phone numbers, along with the list of numbers expected in each. A
 * number is split into code and local part and written by a style; a context's pattern sets it
 * among other words and digits. makeText joins the two, and both everyText, which walks all
 * combinations of the fixtures, and Drawn, which picks at random, go through it. Style and context
 * are plain indexes into the tables here, and they wrap at the end.
 */
#include "NumberTexts.h"

#include <array>

namespace number_texts {
namespace {

// The second value is where the code ends, so {"3012211000", 4} splits into 3012 and 211000. The
// order matters to everyText, which picks a text's other numbers by their distance in this table.
constexpr std::array<Number, 9> kFixtures = {{
    {"9161234567", 3},  // mobile
    {"9771230001", 3},
    {"3833198438", 3},  // Novosibirsk, a three-digit area code
    {"3012211000", 4},  // Ulan-Ude, four digits
    {"3882221100", 5},  // a five-digit area code
    {"4951234567", 3},  // Moscow
    {"8121860208", 3},  // St Petersburg
    {"8005553535", 3},  // freephone
    {"8142765432", 4},  // Petrozavodsk
}};

// The local number's groups: seven digits as 3-2-2, six as 2-2-2, five as 1-2-2.
std::vector<std::string_view> localGroups(std::string_view local) {
    // All but the last four digits form the first group: 7 digits give 3, 6 give 2 and 5 give 1.
    // The local part must have at least four digits, since the subtraction is unsigned.
    const std::size_t first = local.size() - 4;
    return {local.substr(0, first), local.substr(first, 2), local.substr(first + 2)};
}

// The local number in two: 3-4, 3-3 or 2-3.
std::vector<std::string_view> localHalves(std::string_view local) {
    // Seven digits split as 3 and 4, six as 3 and 3, five as 2 and 3.
    const std::size_t first = local.size() >= 6 ? 3 : 2;
    return {local.substr(0, first), local.substr(first)};
}

// A way of writing a number: the prefix, the code, what follows the code, then the local
// number's parts with a separator between them.
struct Style {
    std::string_view name;
    std::string_view prefix;
    std::string_view afterCode;
    std::string_view separator;
    bool inHalves = false;
};

// With 3012211000 the first style gives "8 (3012) 21-10-00"; the style in halves turns 9161234567
// into "+7 (916) 123-4567". A style's place in the table is its index, so inserting one shifts the
// styles after it.
constexpr Style kStyles[] = {
    {"8 (code) local-in-groups", "8 (", ") ", "-"},
    {"+7 in groups", "+7 ", " ", " "},
    {"8-hyphens", "8-", "-", "-"},
    {"8.dots", "8.", ".", "."},
    {"no-break spaces", "+7\u00A0", "\u00A0", "\u00A0"},
    {"en dashes", "+7\u2013", "\u2013", "\u2013"},
    {"run together", "8", "", ""},
    {"bare ten digits", "", "", ""},
    {"+7 run together", "+7", "", ""},
    {"8 (code) local", "8 (", ") ", ""},
    {"+7 (code) local in two", "+7 (", ") ", "-", true},
    {"8 glued to the code", "8", " ", "-"},
    {"(code) without prefix", "(", ") ", "-"},
    {"tabs", "+7\t", "\t", "\t"},
};

struct Context {
    std::string_view family;
    std::string_view pattern;  // {0}, {1}, {2}: the numbers
};

// Only the placeholders count as numbers of the text. Digits spelled out in a pattern are there to
// mislead a reader and are not expected back: "Заказ 4951234567 от 12.05.2024 {0}" expects one
// number, though the order number has ten digits as well.
constexpr Context kContexts[] = {
    {"alone", "{0}"},
    {"words", "Тел.: {0}"},
    {"words", "звоните {0} вечером"},
    {"words", "моб.{0}"},
    {"date after", "{0} 16.09.2026"},
    {"date after", "перезвонить {0} 12.05.2024"},
    {"date before", "12.05.2024 {0}"},
    {"date before", "от 01.02.2023 {0}"},
    {"short date", "{0} 12.05.24"},
    {"short date", "12.05.24 {0}"},
    {"other dates", "2024-05-12 {0}"},
    {"other dates", "{0} 2026-09-16"},
    {"other dates", "{0} 16/09/2026"},
    {"time", "{0} в 18:30"},
    {"time", "в 10.30 {0}"},
    {"time", "12.05.2024 10:30 {0}"},
    {"time", "16.09.2026 18.45 {0}"},
    {"hours", "с 9:00 до 18:00 {0}"},
    {"hours", "{0} с 9.00 до 18.00"},
    {"hours", "{0} (пн-пт 9:00-18:00)"},
    {"postcode", "385000, г. Майкоп, ул. Ленина, д. 5, {0}"},
    {"postcode", "{0} 385000"},
    {"flat and house", "кв. 19 {0}"},
    {"flat and house", "д. 5, кв. 38 {0}"},
    {"flat and house", "дом 8 {0}"},
    {"extension", "{0} доб. 12"},
    {"extension", "{0} (доб. 1234)"},
    {"extension", "{0}, вн. 205"},
    {"money", "{0} сумма 9 876 543 210 руб"},
    {"money", "оплачено 1 500 руб. {0}"},
    {"money", "{0} 12 500,00 ₽"},
    {"two numbers", "{0}, {1}"},
    {"two numbers", "{0} {1}"},
    {"two numbers", "Тел.: {0}; факс: {1}"},
    {"two numbers", "{0} или {1}"},
    {"three numbers", "{0}, {1}, {2}"},
    {"three numbers", "{0} / {1} / {2}"},
    {"abroad", "{0} или +49 30 1234 5678"},
    {"abroad", "8-10-49-30-1234-5678, {0}"},
    {"abroad", "00 380 44 123 45 67, {0}"},
    {"abroad", "810 375 29 123 45 67; {0}"},
    {"abroad", "+7 701 123 45 67, {0}"},
    {"abroad", "+375 29 123-45-67 {0}"},
    {"accounts", "р/с 40817810099910004312 {0}"},
    {"accounts", "ИНН 3801234567, {0}"},
    {"accounts", "ОГРН 1027700132195 {0}"},
    {"accounts", "БИК 044525225 {0}"},
    {"tax number of 12", "ИНН 380123456789 {0}"},
    {"orders", "заказ № 123456 от 12.05.2024, {0}"},
    {"orders", "Заказ 4951234567 от 12.05.2024 {0}"},
    {"spreadsheet", "\"{0}\""},
    {"spreadsheet", "{0};;"},
    {"spreadsheet", "=\"{0}\""},
    {"web page", "Телефон:\u00A0{0}\u00A0"},
    {"web page", "<td>{0}</td>"},
};

}  // namespace

std::span<const Number> fixtureNumbers() {
    return kFixtures;
}

std::size_t styleCount() {
    return std::size(kStyles);
}

std::size_t contextCount() {
    return std::size(kContexts);
}

// Appends without clearing `out`, so that makeText can write a number into the middle of a text.
// The returned name views a literal and stays valid for the whole run.
std::string_view writeNumber(const Number& n, std::size_t style, std::string& out) {
    const Style& st = kStyles[style % std::size(kStyles)];
    const std::string_view code = n.national.substr(0, static_cast<std::size_t>(n.codeLength));
    const std::string_view local = n.national.substr(code.size());
    out += st.prefix;
    out += code;
    out += st.afterCode;
    const std::vector<std::string_view> parts =
        st.inHalves ? localHalves(local) : localGroups(local);
    // The first part gets no separator before it, because afterCode already stands between it and
    // the code.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += i == 0 ? std::string_view() : st.separator;
        out += parts[i];
    }
    return st.name;
}

Text makeText(std::span<const Number> numbers, std::size_t style, std::size_t context) {
    const Context& c = kContexts[context % std::size(kContexts)];
    Text t;
    t.family = c.family;
    const std::string_view p = c.pattern;
    for (std::size_t k = 0; k < p.size(); ++k) {
        // Only the braces are tested, so a pattern must have a digit between them. The bound on k
        // + 2 keeps a brace near the end from reading past the pattern.
        if (p[k] == '{' && k + 2 < p.size() && p[k + 2] == '}') {
            const auto which = static_cast<std::size_t>(p[k + 1] - '0');
            // A span shorter than the pattern needs starts again from its first number; it must
            // not be empty, as its size is the divisor.
            const Number& n = numbers[which % numbers.size()];
            // Each further number moves one style on: in "{0}, {1}" with style 6, 9161234567 and
            // 9771230001 become "89161234567, 9771230001".
            const std::string_view name = writeNumber(n, style + which, t.text);
            if (which == 0) {
                t.style = name;
            }
            // Stored as a string of its own, so the Text stays valid when the storage behind
            // `numbers` is reused, as Drawn does.
            t.numbers.emplace_back(n.national);
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            k += 2;
        } else {
            t.text += p[k];
        }
    }
    return t;
}

std::vector<Text> everyText() {
    std::vector<Text> texts;
    const std::size_t n = kFixtures.size();
    // The indexes wrap: for the last fixture, f = 8, the other two are 0 and 3.
    for (std::size_t f = 0; f < n; ++f) {
        // The other numbers of a text are the next fixtures, so that every code meets others.
        const std::array<Number, 3> numbers = {kFixtures[f], kFixtures[(f + 1) % n],
                                               kFixtures[(f + 4) % n]};
        for (std::size_t s = 0; s < std::size(kStyles); ++s) {
            for (std::size_t c = 0; c < std::size(kContexts); ++c) {
                texts.push_back(makeText(numbers, s, c));
            }
        }
    }
    return texts;
}

// The seed must not be zero: shifts and exclusive ors keep a zero state at zero, and every draw
// would then be 0.
std::uint64_t Drawn::draw() {
    // xorshift64*: fixed and fast, which is all a benchmark's texts need.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 2685821657736338717ULL;
}

Text Drawn::next() {
    // Codes of every kind, with the length of their area code.
    static constexpr std::array<Number, 12> kCodes = {{{"916", 3},
                                                       {"977", 3},
                                                       {"903", 3},
                                                       {"952", 3},
                                                       {"495", 3},
                                                       {"812", 3},
                                                       {"383", 3},
                                                       {"843", 3},
                                                       {"800", 3},
                                                       {"3012", 4},
                                                       {"8142", 4},
                                                       {"38822", 5}}};
    // Sized before the loop because `numbers` views these strings; growing the vector later could
    // move them and leave the views dangling.
    m_nationals.resize(3);
    std::array<Number, 3> numbers;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const Number& code = kCodes[draw() % kCodes.size()];
        std::string& national = m_nationals[k];
        national.assign(code.national);
        // Fills up to ten digits whatever the code's length: "916" takes seven draws, "38822"
        // five.
        while (national.size() < 10) {
            national += static_cast<char>('0' + draw() % 10);
        }
        numbers[k] = {national, code.codeLength};
    }
    return makeText(numbers, draw() % std::size(kStyles), draw() % std::size(kContexts));
}

}  // namespace number_texts
