// Both loaders over arbitrary bytes taken as the range list and as the link list, then the
// lookup over what they stored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Directory.h"
#include "FuzzCheck.h"
#include "SearchCheck.h"

namespace {

constexpr std::size_t kMaxText = std::size_t{256} << 10;

constexpr char kRepeat = '\xFF';

// An input that starts with the byte FF and two bytes of count is the rest repeated that
// often, so that a short input reaches lists far over the tables' capacity and lines of
// 100,000 bytes; any other input is the list as it is. Most inputs stay small and fast.
std::string expand(std::string_view input) {
    if (input.size() < 4 || input[0] != kRepeat) {
        return std::string(input);
    }
    const unsigned repeat =
        1 + ((static_cast<unsigned char>(input[1]) << 8) | static_cast<unsigned char>(input[2])) %
                10000;
    const std::string_view chunk = input.substr(3);
    const std::size_t times = std::min<std::size_t>(repeat, kMaxText / chunk.size());
    std::string text;
    text.reserve(times * chunk.size());
    for (std::size_t i = 0; i < times; ++i) {
        text.append(chunk);
    }
    return text;
}

bool isTrimmed(std::string_view value) {
    return value.empty() || !isSpaceOrControl(value.front());
}

// A number field is the code alone or the code and seven digits; nothing else is stored.
bool numberField(std::string_view value, std::string_view code) {
    return value.empty() || value == code ||
           (value.size() == 10 && value.substr(0, 3) == code && isDigits(value));
}

void checkRanges(const directory::Directory& dir, std::size_t lines) {
    const directory::RangeTable& t = dir.ranges();
    const auto count = static_cast<std::size_t>(dir.rangeCount());
    require(count == std::min<std::size_t>(lines, directory::kRangeCapacity),
            "every line is a range row, up to the capacity");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view code = t.DefCode[i].view();
        require(code.empty() || (code.size() == 3 && isDigits(code)), "the code is three digits");
        require(numberField(t.NumFrom[i].view(), code) && numberField(t.NumTo[i].view(), code),
                "bounds are the code and seven digits");
        if (t.NumFrom[i].size() != 10) {
            require(t.NumTo[i].size() != 10 && t.Opsos[i].empty() && t.Region[i].empty() &&
                        t.RegDate[i].empty(),
                    "a malformed first bound leaves the rest of the row empty");
        }
        require(isTrimmed(t.Opsos[i].view()) && isTrimmed(t.Region[i].view()) &&
                    isTrimmed(t.RegDate[i].view()),
                "names and dates are stored trimmed");
    }
}

void checkLinks(const directory::Directory& dir, std::size_t lines) {
    const directory::LinkTable& t = dir.links();
    const auto count = static_cast<std::size_t>(dir.linkCount());
    require(count == std::min<std::size_t>(lines, directory::kLinkCapacity),
            "every line is a link row, up to the capacity");
    for (std::size_t i = 0; i < count; ++i) {
        require(isTrimmed(t.LinkName[i].view()) && isTrimmed(t.Link1[i].view()) &&
                    isTrimmed(t.Link2[i].view()) && isTrimmed(t.LogoIndex[i].view()),
                "link fields are stored trimmed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = expand({reinterpret_cast<const char*>(data), size});
    directory::StringList lists;
    lists.add(directory::kRangeList, text);
    lists.add(directory::kLinkList, text);
    const std::vector<std::string_view>& lines = lists.at(directory::kRangeList)->lines;
    for (const std::string_view line : lines) {
        require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
                "a line holds no break and no NUL");
    }

    // One directory for the whole run, as a long-lived program would reload it. Rows below
    // the count are rewritten by every load.
    static auto* const dir = new directory::Directory;
    dir->LoadRanges(lists);
    dir->LoadLinks(lists);
    checkRanges(*dir, lines.size());
    checkLinks(*dir, lines.size());

    // Both bounds of the first rows, and the numbers just outside them, against the plain
    // scan: the lookup's own search must agree on whatever the loaders stored.
    const directory::RangeTable& t = dir->ranges();
    const int rows = std::min(dir->rangeCount(), 16);
    for (int i = 0; i < rows; ++i) {
        for (const std::string_view bound : {t.NumFrom[i].view(), t.NumTo[i].view()}) {
            if (bound.size() != 10 || !isDigits(bound)) {
                continue;
            }
            const long long n = std::stoll(std::string(bound));
            for (const long long near : {n - 1, n, n + 1}) {
                const directory::LookupResult r = dir->LookupNumber(std::to_string(near));
                checkSearch(*dir, r);
            }
        }
    }
    return 0;
}
