#include "NumberOrder.h"

#include <algorithm>

namespace directory {
namespace {

constexpr std::size_t kNumberLength = 10;

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isNumberText(std::string_view text) {
    return text.size() == kNumberLength && text[0] == '9' &&
           std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return isDigit(static_cast<unsigned char>(c)); });
}

std::uint32_t numberIndex(std::string_view numberText) {
    std::uint32_t index = 0;
    for (std::size_t k = 1; k < kNumberLength; ++k) {
        index = index * 10 + static_cast<std::uint32_t>(numberText[k] - '0');
    }
    return index;
}

std::uint32_t numbersBelow(std::string_view text) {
    // Walk the texts that share a beginning with `text`: at each place, every number with a
    // smaller character there and the same characters before it is below.
    std::uint32_t below = 0;
    std::uint32_t block = kNumberCount;  // numbers sharing the first k characters, for k = 0
    for (std::size_t k = 0; k < kNumberLength; ++k) {
        if (k == text.size()) {
            return below;  // every number that goes on from here is longer, so greater
        }
        const auto c = static_cast<unsigned char>(text[k]);
        if (k == 0) {
            // The only first character is 9.
            if (c != '9') {
                return c > '9' ? kNumberCount : 0;
            }
            continue;
        }
        block /= 10;
        below += block * static_cast<std::uint32_t>(std::clamp<int>(c - '0', 0, 10));
        if (!isDigit(c)) {
            return below;
        }
    }
    // `text` begins with a whole number, which is below it when `text` goes on.
    return below + (text.size() > kNumberLength ? 1 : 0);
}

std::uint32_t numbersUpTo(std::string_view text) {
    return numbersBelow(text) + (isNumberText(text) ? 1 : 0);
}

}  // namespace directory
