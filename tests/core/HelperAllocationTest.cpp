// Its own program: it counts every operator new, which no other suite should have to carry.
#include <string>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Directory.h"
#include "PerlRegEx.h"

namespace directory {
namespace {

// Once each pattern has been compiled and the buffers have grown to the texts, the helpers
// keep what they need from call to call: typing into the window allocates nothing in them.
TEST(HelperAllocation, SteadyStateCallsAllocateNothing) {
    PerlRegEx pre;
    const std::string line = "953;8300000;8569999;ZAO \"E\";Kray;08.10.2010";
    const std::string typed = "+7 912 345-67-89, again 8 903 000 11 22";
    std::string number;
    std::string field;
    std::string grouped;
    const auto calls = [&] {
        pre.RegexTest(typed, patterns::kKeyword);
        swallow(pre.RegexExtract(patterns::kNumber, patterns::kNumberReplacement, typed, number));
        pre.RegexTest(number, patterns::kCredits);
        swallow(
            pre.RegexReplace(number, patterns::kGrouping, patterns::kGroupingReplacement, grouped));
        swallow(pre.RegexExtract(R"(^\d{3};\d{7};\d{7};.+?;(.+?);)", R"(\1)", line, field));
    };
    calls();
    const std::size_t before = allocationCount();
    for (int i = 0; i < 100; ++i) {
        calls();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_EQ(grouped, "+7 903 000 1122");
    EXPECT_EQ(field, "Kray");
}

}  // namespace
}  // namespace directory
