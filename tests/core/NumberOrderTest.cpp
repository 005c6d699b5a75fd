/*
 * Checks that comparing integers gives the same answer as comparing texts. Each awkward text is
 * turned into two index borders, and every number tried against it must fall on the same side by
 * its index as by string comparison. The numbers tried lie around the places where the answer
 * could change. A second test fixes which texts count as numbers and which indexes the ends get.
 */
#include "NumberOrder.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace directory {
namespace {

// Number texts where an answer could turn for `text`: each digit beginning of it filled up
// with zeros and with nines, one either side of those, and the ends of the numbers.
std::set<std::string> probeNumbers(const std::string& text) {
    std::set<std::string> probes = {"9000000000", "9000000001", "9999999998", "9999999999"};
    for (std::size_t k = 1; k <= std::min<std::size_t>(text.size(), 10); ++k) {
        const std::string head = text.substr(0, k);
        for (const char fill : {'0', '9'}) {
            const std::string padded = head + std::string(10 - k, fill);
            // std::stoll throws when a text does not start with a number, so paddings of texts
            // such as ":" are dropped first.
            if (!isNumberText(padded)) {
                continue;
            }
            const long long n = std::stoll(padded);
            // For "912", k = 3 gives 9120000000 and 9129999999, so 9119999999 and 9130000000 are
            // tried too. A neighbour outside the range, such as 8999999999, is dropped below.
            for (const long long m : {n - 1, n, n + 1}) {
                const std::string probe = std::to_string(m);
                if (isNumberText(probe)) {
                    probes.insert(probe);
                }
            }
        }
    }
    return probes;
}

TEST(NumberOrder, IntegerPlacesAnswerAsTextComparisonsDo) {
    const std::string texts[] = {
        "",
        "9",
        "8",
        ":",
        "\xFF",
        "912",
        "9120000000",
        "9129999999",
        "9000000000",
        "9999999999",
        "8999999999",
        "99999999999",
        "91200000000",
        "9120000000\x01",
        "912345678",
        "9123456789",
        "912345678:",
        "912345678/",
        "91234a6789",
        "9123 56789",
        "912" + std::string(1, '\0') + "456789",
        "912;345",
        "9\xE0",
    };
    for (const std::string& text : texts) {
        // For "912" both borders are 120000000, because a prefix sorts before 9120000000. For
        // "9120000000" upTo is one higher, since there equality counts.
        const std::uint32_t below = numbersBelow(text);
        const std::uint32_t upTo = numbersUpTo(text);
        for (const std::string& n : probeNumbers(text)) {
            const std::uint32_t index = numberIndex(n);
            EXPECT_EQ(std::string_view(text) <= n, index >= below) << text << " <= " << n;
            EXPECT_EQ(std::string_view(n) <= text, index < upTo) << n << " <= " << text;
        }
    }
}

TEST(NumberOrder, NumberTextsAreTenDigitsBeginningWithNine) {
    EXPECT_TRUE(isNumberText("9000000000"));
    EXPECT_TRUE(isNumberText("9999999999"));
    for (const char* text :
         {"", "912345678", "91234567890", "8123456789", "912345678a", "9 12345678", "+912345678"}) {
        EXPECT_FALSE(isNumberText(text)) << text;
    }
    EXPECT_EQ(numberIndex("9000000000"), 0u);
    EXPECT_EQ(numberIndex("9123456789"), 123456789u);
    EXPECT_EQ(numberIndex("9999999999"), kNumberCount - 1);
}

}  // namespace
}  // namespace directory
