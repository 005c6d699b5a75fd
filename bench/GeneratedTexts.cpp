/*
 * Makes one text per call by drawing a kind out of a hundred and then the details of that kind.
 * The mobile mix is handled in the main method, which hands over to a second one for the whole
 * plan. Both take their choices from one running state, so a text depends on the seed, the mix and
 * the draws made before it, and a changed draw alters what follows.
 */
#include "GeneratedTexts.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> kWords = {
    "звонил ", "Тел. ", "моб: ", "call ", "номер ", "ИП Иванов ",
};
constexpr std::array<std::string_view, 6> kCredits = {
    "Автор", "ВИРОН", "viron", "VyRoN", "author", "кто автор?",
};

}  // namespace

// splitmix64: small, fast and the same everywhere.
std::uint64_t GeneratedTexts::draw() {
    // The state only moves on by a fixed step; the mixing below works on a copy, so the output
    // never feeds back into the sequence.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void GeneratedTexts::appendDigits(std::string& text, int count) {
    for (int i = 0; i < count; ++i) {
        text.push_back(static_cast<char>('0' + below(10)));
    }
}

void GeneratedTexts::nextOfThePlan(std::string& text) {
    static constexpr std::array<std::string_view, 12> kCodes = {
        "495", "499", "812", "343", "3012", "391", "843", "4012", "861", "8152", "423", "383",
    };
    // Strings rather than single characters, because the no-break space and the dash take more
    // than one byte in UTF-8.
    static constexpr std::array<std::string_view, 6> kSeparators = {
        " ", "-", "\u00A0", "\u2013", ".", "\t",
    };
    // Out of 100: 40 mobile, 35 fixed-line, 10 with 800, and 15 for the odd cases in the last
    // branch.
    const std::uint64_t kind = below(100);
    // Built by appending: assigning a literal here trips a false warning in GCC 12.
    std::string digits;
    if (kind < 40) {
        digits.push_back('9');
        appendDigits(digits, 9);
    } else if (kind < 75) {
        digits.append(kCodes[below(kCodes.size())]);
        // Fills up to ten digits whatever the code's length: 495 gets seven more, 3012 gets six.
        // The slicing further down counts on exactly ten.
        appendDigits(digits, 10 - static_cast<int>(digits.size()));
    } else if (kind < 85) {
        digits.append("800");
        appendDigits(digits, 7);
    } else {
        // A flat number, an account, a short number: no number or the one beside it.
        switch (below(3)) {
            case 0:
                // Only this case goes on past the switch: the flat number stays in front and a
                // mobile number is written after it, as in "кв. 57 " and then the number. The
                // other two are complete texts and return.
                text.append("кв. ").append(std::to_string(below(300))).append(" ");
                break;
            case 1:
                text.append("р/с 4081781");
                // Thirteen more digits after the seven in the literal make a run of twenty.
                appendDigits(text, 13);
                return;
            default:
                // Three to eight digits, too few for a full number.
                appendDigits(text, 3 + static_cast<int>(below(6)));
                return;
        }
        digits.push_back('9');
        appendDigits(digits, 9);
    }
    if (below(6) == 0) {
        text.append(kWords[below(kWords.size())]);
    }
    // Drawn even though only the second form below uses it; moving it into that case would shift
    // the draws of later texts.
    const std::string_view separator = kSeparators[below(kSeparators.size())];
    switch (below(4)) {
        case 0:
            text.append(below(2) == 0 ? "8" : "+7").append(digits);
            break;
        case 1:
            // Groups of 3, 3, 2 and 2 regardless of the code's real length, so 3012345678 is split
            // as 301, 234, 56, 78.
            text.append("+7").append(separator).append(digits, 0, 3).append(separator);
            text.append(digits, 3, 3).append(separator).append(digits, 6, 2).append(separator);
            text.append(digits, 8, 2);
            break;
        case 2:
            text.append("8 (").append(digits, 0, 3).append(") ").append(digits, 3, 3);
            text.append("-").append(digits, 6, 2).append("-").append(digits, 8, 2);
            break;
        default:
            text.append(digits);
            break;
    }
}

void GeneratedTexts::next(std::string& text) {
    text.clear();
    if (m_mix == Mix::WholePlan) {
        nextOfThePlan(text);
        return;
    }
    // Out of 100: 60 whole numbers, 20 short, bracketed or broken, 15 long runs and 5 credit
    // words.
    const std::uint64_t kind = below(100);
    if (kind < 60) {
        // A whole number in one of the usual forms, now and then after a word.
        if (below(5) == 0) {
            text.append(kWords[below(kWords.size())]);
        }
        std::string digits = "9";
        appendDigits(digits, 9);
        switch (below(6)) {
            case 0:
                text.append(digits);
                break;
            case 1:
                text.append("8").append(digits);
                break;
            case 2:
                text.append("+7").append(digits);
                break;
            case 3:
                text.append("+7 ").append(digits, 0, 3).append(" ").append(digits, 3, 3);
                text.append("-").append(digits, 6, 2).append("-").append(digits, 8, 2);
                break;
            case 4:
                text.append("8 ").append(digits, 0, 3).append(" ").append(digits, 3, 3);
                text.append(" ").append(digits, 6, 2).append(" ").append(digits, 8, 2);
                break;
            default:
                text.append("8-").append(digits, 0, 3).append("-").append(digits, 3, 3);
                text.append("-").append(digits, 6, 4);
                break;
        }
    } else if (kind < 80) {
        // Short, bracketed or broken numbers: no number in the window's sense.
        switch (below(3)) {
            case 0:
                text.append("9");
                // Up to eight digits after the 9, so nine at most, one short of a whole number.
                appendDigits(text, static_cast<int>(below(9)));
                break;
            case 1:
                text.append("+7 (9");
                appendDigits(text, 2);
                text.append(") ");
                appendDigits(text, 3);
                text.append("-");
                appendDigits(text, 2);
                text.append("-");
                appendDigits(text, 2);
                break;
            default:
                // Ten digits in all, but cut into two fives by six spaces.
                text.append("9");
                appendDigits(text, 4);
                text.append("      ");
                appendDigits(text, 5);
                break;
        }
    } else if (kind < 95) {
        // Longer runs of digits, where the last number wins.
        text.append("9");
        // Ten to twenty-one digits after the 9, so the run is 11 to 22 long and always exceeds a
        // ten-digit number.
        appendDigits(text, 10 + static_cast<int>(below(12)));
    } else {
        text.append(kCredits[below(kCredits.size())]);
    }
}
