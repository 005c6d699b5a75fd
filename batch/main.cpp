/*
 * Parses the command line, then either hands the settings to service::serve or answers texts once
 * through a BatchLookup. The batch answers come from the built-in directory, or from the registry
 * files when --registry is given; the texts are the remaining arguments or, failing those,
 * standard input. Checks on options that exclude each other wait until parsing is over, so the
 * order in which options are typed does not matter. The exit status is 2 for a usage error or an
 * unusable registry file, 1 when standard output failed, and otherwise 0 or whatever the server
 * returns.
 */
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
#include "RegistryFiles.h"
#include "Server.h"

namespace {

// Goes to standard output for --help and to standard error after a usage error. It is plain text
// kept apart from the option table in main, so a change to an option has to be made in both
// places.
constexpr std::string_view kUsage =
    "Usage: sotoskop-lookup [OPTION]... [TEXT]...\n"
    "  or:  sotoskop-lookup --serve [ADDRESS:]PORT [--registry FILE]... [OPTION]...\n"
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
    "\n"
    "With --serve, the same answers come over HTTP, until SIGTERM or SIGINT; SIGHUP\n"
    "re-reads the registry files, and the old rows answer until the new have loaded:\n"
    "  GET /lookup?number=TEXT  one answer as a JSON object\n"
    "  POST /lookup             a body of texts, one per line; the answers as JSON lines,\n"
    "                           CSV or tab-separated, as the Accept header asks\n"
    "  GET /health              the rows loaded, and from where\n"
    "  --serve [ADDRESS:]PORT   listen here (address 127.0.0.1 unless given; [::1] for\n"
    "                           IPv6; port 0 takes a free one)\n"
    "  --max-body BYTES         refuse larger request bodies (default 64M; K, M, G)\n"
    "  --max-connections N      refuse connections beyond N open ones (default 4096)\n"
    "  --timeout SECONDS        close a connection that stalls this long (default 10)\n"
    "  --threads N              answer on N threads (default: one per core)\n"
    "  --allow-origin ORIGIN    allow browsers on this origin to call (CORS; default none)\n"
    "\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --               treat every later argument as a text\n"
    "\n"
    "Example:\n"
    "  sotoskop-lookup --registry DEF-9xx.csv '+7 (916) 123-45-67'\n"
    "  sotoskop-lookup --serve 8077 --registry DEF-9xx.csv &\n"
    "  curl 'http://127.0.0.1:8077/lookup?number=9161234567'\n";

constexpr std::string_view kName = "sotoskop-lookup: ";

// Returns the exit status as well as printing, so a caller can leave main with "return
// usageError(...)".
int usageError(const std::string& message) {
    std::cerr << kName << message << '\n' << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the first input or output. From here on the C++ streams buffer on their
    // own, so output written through printf could come out of order with std::cout.
    std::ios::sync_with_stdio(false);
    // getopt_long returns these values next to its own ':' (58) and '?' (63). Counting from 1
    // keeps all ten well below those, so no two cases of the switch collide.
    enum {
        kRegistry = 1,
        kFormat,
        kHelp,
        kVersion,
        kServe,
        kMaxBody,
        kMaxConnections,
        kTimeout,
        kThreads,
        kAllowOrigin,
    };
    // The null third field makes getopt_long return the fourth as its result. The all-zero entry
    // marks the end of the table and must stay last.
    const option options[] = {
        {"registry", required_argument, nullptr, kRegistry},
        {"format", required_argument, nullptr, kFormat},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"serve", required_argument, nullptr, kServe},
        {"max-body", required_argument, nullptr, kMaxBody},
        {"max-connections", required_argument, nullptr, kMaxConnections},
        {"timeout", required_argument, nullptr, kTimeout},
        {"threads", required_argument, nullptr, kThreads},
        {"allow-origin", required_argument, nullptr, kAllowOrigin},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> registries;
    // Stays empty until --format is given, because --serve refuses even an explicit "--format
    // tsv". The batch paths fall back to Tsv themselves.
    std::optional<Format> format;
    bool serve = false;
    service::ServerOptions settings;
    // Remembers that an option meant for the server was seen. It can only be judged after the
    // loop, since --serve may follow it on the command line.
    bool serviceOption = false;
    // Reads optarg, the global that getopt_long sets, so it must be called before the next option
    // is parsed.
    const auto badValue = [](const char* option) {
        return usageError("bad value '" + std::string(optarg) + "' for --" + option);
    };
    opterr = 0;  // our own messages
    // '+': options come before the texts; the first text ends them, as "--" does.
    // ':': a missing value is told apart from an unknown option.
    for (int c; (c = getopt_long(argc, argv, "+:", options, nullptr)) != -1;) {
        switch (c) {
            case kRegistry:
                registries.emplace_back(optarg);
                break;
            case kFormat:
                // The break inside the if leaves the switch, so the return below is reached only
                // when the name is unknown. A repeated --format overrides the one before.
                if (const std::optional<Format> f = formatNamed(optarg)) {
                    format = *f;
                    break;
                }
                return usageError("unknown format '" + std::string(optarg) +
                                  "' (tsv, csv or jsonl)");
            case kServe:
                serve = true;
                if (!service::readListenAddress(optarg, settings)) {
                    return badValue("serve");
                }
                break;
            case kMaxBody:
                if (const auto size = service::readByteSize(optarg)) {
                    settings.maxBody = *size;
                    serviceOption = true;
                    break;
                }
                return badValue("max-body");
            case kMaxConnections:
                if (const auto n = service::readCount(optarg, 1)) {
                    settings.maxConnections = *n;
                    serviceOption = true;
                    break;
                }
                return badValue("max-connections");
            case kTimeout:
                // At most a day: 86400 is accepted and 86401 is refused.
                if (const auto n = service::readCount(optarg, 1); n && *n <= 86400) {
                    settings.timeout = std::chrono::seconds(*n);
                    serviceOption = true;
                    break;
                }
                return badValue("timeout");
            case kThreads:
                // The upper bound is tested before the cast, so narrowing to unsigned cannot
                // change the number.
                if (const auto n = service::readCount(optarg, 1); n && *n <= 1024) {
                    settings.threads = static_cast<unsigned>(*n);
                    serviceOption = true;
                    break;
                }
                return badValue("threads");
            case kAllowOrigin:
                settings.allowOrigin = optarg;
                serviceOption = true;
                break;
            case kHelp:
                std::cout << kUsage;
                return 0;
            case kVersion:
                std::cout << "sotoskop-lookup 3.0\n";
                return 0;
            case ':':
                // getopt_long has already stepped past the option that lacks its value. For a lone
                // "--registry", optind is 2 and argv[1] is the name to show.
                return usageError("option '" + std::string(argv[optind - 1]) + "' needs a value");
            default:
                // An unknown short option such as -x leaves its letter in optopt. An unknown long
                // one leaves optopt at 0, and its text is taken from argv instead.
                return usageError("unknown option '" +
                                  (optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                               : std::string(argv[optind - 1])) +
                                  "'");
        }
    }

    if (serve) {
        if (format) {
            return usageError("--format has no effect with --serve: the Accept header chooses");
        }
        // After the loop optind is the index of the first text, or equals argc when there is none.
        if (optind < argc) {
            return usageError("--serve takes no texts: they come in requests");
        }
        settings.registryFiles = registries;
        return service::serve(settings);
    }
    if (serviceOption) {
        return usageError(
            "--max-body, --max-connections, --timeout, --threads and "
            "--allow-origin go with --serve");
    }

    // Both sources are declared before batch and so are destroyed after it, whichever of the two
    // it is built from.
    std::optional<directory::Directory> directory;
    registry::Registry registry;
    std::optional<BatchLookup> batch;
    if (registries.empty()) {
        directory.emplace();
        const directory::StringList lists = directory::builtinLists();
        directory->LoadRanges(lists);
        directory->LoadLinks(lists);
        batch.emplace(*directory, format.value_or(Format::Tsv));
    } else {
        // One unusable file ends the run before any text is answered, even if the other files were
        // read.
        if (!loadRegistryFiles(registries, registry, std::cerr)) {
            return 2;
        }
        batch.emplace(registry.rows(), format.value_or(Format::Tsv));
    }

    // Standard input is read only when no text is left on the command line, which includes a bare
    // "--" with nothing after it.
    if (optind < argc) {
        for (int i = optind; i < argc; ++i) {
            batch->lookUp(argv[i], std::cout);
        }
    } else {
        batch->lookUpLines(std::cin, std::cout);
    }
    // Flushing first brings out write errors still hidden in the buffer, such as a full disk, so
    // that the stream's state can decide the exit status.
    std::cout.flush();
    return std::cout ? 0 : 1;
}
