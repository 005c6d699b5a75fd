#include <getopt.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BatchLookup.h"
#include "BuiltinLists.h"
#include "Registry.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: sotoskop-lookup [OPTION]... [TEXT]...\n"
    "Look Russian mobile numbers up in the built-in directory, or in the official registry.\n"
    "\n"
    "Each TEXT is looked up as if typed into the window; with no TEXT, standard input is\n"
    "read, one text per line. One line is written per text, by default tab-separated:\n"
    "  verdict (Found, NotFound, NoNumber, Credits), number, operator, region, date,\n"
    "  site link, SMS link, logo number.\n"
    "\n"
    "With --registry, the answers come from the registry of allocated number blocks that\n"
    "the numbering regulator publishes as open data (DEF-9xx.csv; semicolon-separated,\n"
    "UTF-8 or Windows-1251); the tool reads the file but never downloads it. The number is\n"
    "read as in the window, parentheses dropped first, without the credits rule; the\n"
    "first row that holds it answers, files in the order given:\n"
    "  Found, number, operator, region, territory, tax number;  NotFound, number;  NoNumber.\n"
    "The operator is the one the block is allocated to, not one a number may have moved to\n"
    "since. Rows that cannot be read are named on standard error and skipped.\n"
    "\n"
    "  --registry FILE  answer from this registry file (may be given more than once)\n"
    "  --format FORMAT  tsv (the default), csv (with a header row) or jsonl\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --               treat every later argument as a text\n"
    "\n"
    "Example:\n"
    "  sotoskop-lookup --registry DEF-9xx.csv '+7 (916) 123-45-67'\n";

constexpr std::string_view kName = "sotoskop-lookup: ";

int usageError(const std::string& message) {
    std::cerr << kName << message << '\n' << kUsage;
    return 2;
}

// Loads every file, naming each skipped row and summing each file up on standard error.
// False when a file could not be used.
bool loadRegistries(const std::vector<std::string>& files, registry::Registry& registry) {
    bool ok = true;
    for (const std::string& file : files) {
        const registry::FileReport report = registry.readFile(file);
        for (const registry::Problem& p : report.skipped) {
            std::cerr << file << ':' << p.line << ": " << p.reason << '\n';
        }
        if (report.status != registry::Status::Loaded) {
            std::cerr << kName << file << ": " << report.error << '\n';
            ok = false;
            continue;
        }
        std::cerr << file << ": " << report.loaded << " rows loaded, " << report.skipped.size()
                  << " skipped";
        if (report.outsideMobile > 0) {
            std::cerr << "; " << report.outsideMobile
                      << " of them have codes outside 900-999, which no mobile number matches";
        }
        std::cerr << '\n';
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    enum { kRegistry = 1, kFormat, kHelp, kVersion };
    const option options[] = {
        {"registry", required_argument, nullptr, kRegistry},
        {"format", required_argument, nullptr, kFormat},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> registries;
    Format format = Format::Tsv;
    opterr = 0;  // our own messages
    // '+': options come before the texts; the first text ends them, as "--" does.
    // ':': a missing value is told apart from an unknown option.
    for (int c; (c = getopt_long(argc, argv, "+:", options, nullptr)) != -1;) {
        switch (c) {
            case kRegistry:
                registries.emplace_back(optarg);
                break;
            case kFormat:
                if (const std::optional<Format> f = formatNamed(optarg)) {
                    format = *f;
                    break;
                }
                return usageError("unknown format '" + std::string(optarg) +
                                  "' (tsv, csv or jsonl)");
            case kHelp:
                std::cout << kUsage;
                return 0;
            case kVersion:
                std::cout << "sotoskop-lookup 3.0\n";
                return 0;
            case ':':
                return usageError("option '" + std::string(argv[optind - 1]) + "' needs a value");
            default:
                return usageError("unknown option '" +
                                  (optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                               : std::string(argv[optind - 1])) +
                                  "'");
        }
    }

    std::optional<directory::Directory> directory;
    registry::Registry registry;
    std::optional<BatchLookup> batch;
    if (registries.empty()) {
        directory.emplace();
        const directory::StringList lists = directory::builtinLists();
        directory->LoadRanges(lists);
        directory->LoadLinks(lists);
        batch.emplace(*directory, format);
    } else {
        if (!loadRegistries(registries, registry)) {
            return 2;
        }
        batch.emplace(registry.rows(), format);
    }

    if (optind < argc) {
        for (int i = optind; i < argc; ++i) {
            batch->lookUp(argv[i], std::cout);
        }
    } else {
        batch->lookUpLines(std::cin, std::cout);
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
