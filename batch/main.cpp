#include <cstdio>
#include <iostream>
#include <string_view>

#include "BatchLookup.h"
#include "BuiltinLists.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: sotoskop-lookup [TEXT]...\n"
    "Look Russian mobile numbers up in the built-in directory.\n"
    "\n"
    "Each TEXT is looked up as if typed into the window; with no TEXT, standard input is\n"
    "read, one text per line. One tab-separated line is written per text:\n"
    "  verdict (Found, NotFound, NoNumber, Credits), number, operator, region, date,\n"
    "  site link, SMS link, logo number.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         treat every later argument as a text\n";

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    int first = 1;
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "sotoskop-lookup 3.0\n";
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "sotoskop-lookup: unknown option '" << arg << "'\n" << kUsage;
            return 2;
        }
        break;
    }

    directory::Directory directory;
    const directory::StringList lists = directory::BuiltinLists();
    directory.LoadRanges(lists);
    directory.LoadLinks(lists);

    BatchLookup batch(directory);
    if (first < argc) {
        for (int i = first; i < argc; ++i) {
            batch.LookUp(argv[i], std::cout);
        }
    } else {
        batch.LookUpLines(std::cin, std::cout);
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
