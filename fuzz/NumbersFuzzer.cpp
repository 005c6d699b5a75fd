// The reader of numbers in texts over arbitrary bytes: what it finds is ten digits of the
// national plan, written in the text in order; and a number it finds that stands apart from
// other digits, written again in another style where it stood, is found again, with every other
// number of the text and nothing else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "NumberInText.h"

namespace {

// Styles with a three-digit code, which any national number may be written in.
std::string restyled(std::string_view n, std::size_t style) {
    const std::string code(n.substr(0, 3));
    const std::string a(n.substr(3, 3));
    const std::string b(n.substr(6, 2));
    const std::string c(n.substr(8, 2));
    switch (style % 6) {
        case 0:
            return "8 (" + code + ") " + a + "-" + b + "-" + c;
        case 1:
            return "+7 " + code + " " + a + " " + b + " " + c;
        case 2:
            return "8-" + code + "-" + a + "-" + b + "-" + c;
        case 3:
            return "8" + std::string(n);
        case 4:
            return std::string(n);
        default:
            return "+7\u00A0" + code + "\u00A0" + a + b + c;
    }
}

// Bytes that may hold the separators that join two groups of digits.
constexpr std::size_t kApart = 16;

// Whether the bytes hold a digit (or another of `which`): a '+' before a number is read with it.
bool hasDigit(std::string_view bytes, const char* which) {
    return bytes.find_first_of(which) != std::string_view::npos;
}

std::vector<std::string> numbersOf(const std::vector<plan::NumberFound>& found) {
    std::vector<std::string> numbers;
    for (const plan::NumberFound& f : found) {
        numbers.emplace_back(f.digits());
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static plan::NumberFinder finder;
    std::vector<plan::NumberFound> found;
    finder.findAll(text, found);

    std::size_t after = 0;
    for (const plan::NumberFound& f : found) {
        require(isDigits(f.digits()), "a number is ten digits");
        const char first = f.national[0];
        require(first == '3' || first == '4' || first == '8' || first == '9',
                "a number begins with 3, 4, 8 or 9");
        require(f.begin >= after && f.begin < f.end && f.end <= size,
                "numbers lie in the text in order, apart");
        after = f.end;
    }
    std::string last;
    require(plan::findNationalNumber(text, last) == !found.empty() &&
                (found.empty() || last == found.back().digits()),
            "the one number asked for is the last one found");

    const std::vector<std::string> numbers = numbersOf(found);
    std::vector<plan::NumberFound> again;
    for (std::size_t k = 0; k < found.size() && k < 4; ++k) {
        const plan::NumberFound& f = found[k];
        // Digits close by may be read with the number's edge (a date chained on by its
        // separator, say), which its style changes: only a number that stands apart from
        // other digits and signs is held to this.
        const std::size_t from = f.begin > kApart ? f.begin - kApart : 0;
        if (hasDigit(text.substr(from, f.begin - from), "0123456789+") ||
            hasDigit(text.substr(f.end, kApart), "0123456789")) {
            continue;
        }
        // Set apart by a blank on each side, so that the new style's first and last characters
        // chain on to nothing around it.
        const std::string rewritten = std::string(text.substr(0, f.begin)) + " " +
                                      restyled(f.digits(), size + k) + " " +
                                      std::string(text.substr(f.end));
        finder.findAll(rewritten, again);
        require(numbersOf(again) == numbers,
                "a number written again in another style is found again, and nothing else");
    }
    return 0;
}
