#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Texts with Russian numbers in them, written the ways people write numbers, inside the
// contexts that lists hold them in (dates, times, hours, postcodes, flats, extensions, sums,
// numbers dialled abroad, accounts, tax numbers, orders, other numbers), each knowing the
// numbers a careful reader finds in it.
namespace number_texts {

// A number to write: ten national digits and how many of them are the code (3 for 9xx, 8xx and
// most areas; 4 or 5 for smaller towns).
struct Number {
    std::string_view national;
    int codeLength = 3;
};

// A text and what is in it: every number in order (ten digits each), and the family of its
// context.
struct Text {
    std::string text;
    std::vector<std::string> numbers;
    std::string_view family;
    std::string_view style;
};

// Numbers of every code: 9xx, 3xx with three- and four-digit area codes, 4xx, 8xx, 800.
std::span<const Number> fixtureNumbers();

// How many styles and contexts there are.
std::size_t styleCount();
std::size_t contextCount();

// `number` written in style `style`, appended to `out`; the style's name.
std::string_view writeNumber(const Number& number, std::size_t style, std::string& out);

// The text of context `context` with `numbers` written in style `style` (a context that
// holds more numbers takes the next ones, in the next styles).
Text makeText(std::span<const Number> numbers, std::size_t style, std::size_t context);

// Every fixture number in every style inside every context.
std::vector<Text> everyText();

// Texts drawn from a fixed seed, the same every run: random numbers of every code in random
// styles and contexts, for measuring.
class Drawn {
  public:
    explicit Drawn(std::uint64_t seed = 28) : m_state(seed) {}
    Text next();

  private:
    std::uint64_t draw();
    std::uint64_t m_state;
    std::vector<std::string> m_nationals;
};

}  // namespace number_texts
