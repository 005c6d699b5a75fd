/*
 * Turns the arguments of the program into one command value: show help, show the version, update,
 * serve or look up. readCommandLine lets getopt_long find the options, and take stores each one in
 * an Options record without knowing yet which command it belongs to. When all are read, the record
 * is checked as a whole, so options may come in any order before the texts, and a mix that fits no
 * command is refused with a message instead of being ignored. getopt_long hands its results over
 * in the globals optarg, optind and optopt, so reading a command line is not reentrant, and a
 * value must be used before the next option is read.
 */
#include "CommandLine.h"

#include <getopt.h>

#include <optional>

// Kept in step by hand with the options themselves: a new option needs a paragraph here, a value
// in the enum, a row in kOptions and a case in take.
const std::string_view kUsage =
    "Usage: sotoskop-lookup [OPTION]... [TEXT]...\n"
    "  or:  sotoskop-lookup --serve [ADDRESS:]PORT [--registry FILE]... [OPTION]...\n"
    "  or:  sotoskop-lookup --update DIR [OPTION]...\n"
    "Look Russian numbers up: mobile ones in the built-in directory, any in the official\n"
    "registry.\n"
    "\n"
    "Each TEXT is looked up as if typed into the window; with no TEXT, standard input is\n"
    "read, one text per line. One line is written per text, by default tab-separated:\n"
    "  verdict (Found, NotFound, NoNumber, Credits), number, operator, region, date,\n"
    "  site link, SMS link, logo number.\n"
    "\n"
    "With --registry, the answers come from the registry of allocated number blocks that\n"
    "the numbering regulator publishes as open data for every Russian number (ABC-3xx.csv,\n"
    "ABC-4xx.csv, ABC-8xx.csv, DEF-9xx.csv; semicolon-separated, UTF-8 or Windows-1251);\n"
    "the tool reads the files but never downloads them. The last number written in a text\n"
    "(with --all, each one) is read as a careful person reads it: whole groups of digits\n"
    "in a grouping people write, with or without +7 or 8 before it; dates, times, numbers\n"
    "dialled abroad and tax numbers are none, and digits that read as two numbers give\n"
    "none. The first row that holds it answers, files in the order given:\n"
    "  Found, number, operator, region, territory, tax number, kind, time zone;\n"
    "  NotFound, number, kind;  NoNumber.\n"
    "The kind (mobile, geographic, freephone, non-geographic) follows from the code; the\n"
    "time zone is the IANA name of the clock kept all over the block's region, if one.\n"
    "The operator is the one the block is allocated to, not one a number may have moved to\n"
    "since. Rows that cannot be read are named on standard error and skipped.\n"
    "\n"
    "  --registry FILE  answer from this registry file (may be given more than once)\n"
    "  --registry-dir DIR  answer from the set of registry files that --update keeps in\n"
    "                   DIR (its 'current' set)\n"
    "  --all            with --registry: an answer for every number of each text, in\n"
    "                   order (one NoNumber for a text with none), each with the line\n"
    "                   its text came from as one column more, 'line' (1-based)\n"
    "  --format FORMAT  tsv (the default), csv (with a header row) or jsonl\n"
    "\n"
    "With --serve, the same answers come over HTTP, until SIGTERM or SIGINT; SIGHUP\n"
    "re-reads the registry files, and the old rows answer until the new have loaded:\n"
    "  GET /lookup?number=TEXT  one answer as a JSON object\n"
    "  POST /lookup             a body of texts, one per line; the answers as JSON lines,\n"
    "                           CSV or tab-separated, as the Accept header asks\n"
    "  POST /lookup?column=N    a CSV table with a header, the numbers in column N\n"
    "                           (from 1) or the one so named; each row comes back\n"
    "                           as CSV with its answer after its own fields\n"
    "  GET /health              the rows loaded, and from where\n"
    "  GET /                    a page for browsers: one number, or a file of them\n"
    "  --serve [ADDRESS:]PORT   listen here (address 127.0.0.1 unless given; [::1] for\n"
    "                           IPv6; port 0 takes a free one)\n"
    "  --max-body BYTES         refuse larger request bodies (default 64M; K, M, G)\n"
    "  --max-connections N      refuse connections beyond N open ones (default 4096)\n"
    "  --timeout SECONDS        close a connection that stalls this long (default 10);\n"
    "                           with --update, give up on a server silent this long\n"
    "                           (30 seconds unless given)\n"
    "  --threads N              answer on N threads (default: one per core)\n"
    "  --allow-origin ORIGIN    allow browsers on this origin to call (CORS; default none)\n"
    "  --stop-timeout SECONDS   after SIGTERM, close the connections of requests still\n"
    "                           running after this long (default 10); a second SIGTERM\n"
    "                           or SIGINT stops at once\n"
    "  --accept-shrink          take a reload that leaves fewer than half of the rows\n"
    "                           (refused by default)\n"
    "  --no-page                serve no page at /\n"
    "With --serve --registry-dir DIR, a new set put in use in DIR is loaded by itself.\n"
    "\n"
    "With --update, the regulator's four files are fetched over HTTPS into a new set in\n"
    "DIR, each read as a registry before it is used, and the set is put in use at once\n"
    "(DIR/current; the one before stays as DIR/previous). Unchanged files are not fetched\n"
    "again. Exit status: 0 updated, 3 nothing new, 1 failed (the set in use unchanged).\n"
    "  --update DIR             keep the set of registry files in DIR up to date\n"
    "  --from URL               fetch from this HTTPS base, not the regulator's site\n"
    "  --changes FILE           write the blocks added, removed or given to another\n"
    "                           operator as CSV (code, from, to, old and new operator,\n"
    "                           region)\n"
    "  --force                  take a file with under half the rows of the one in use\n"
    "  --ca-file FILE           trust the certificates in FILE, not the system's\n"
    "\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --               treat every later argument as a text\n"
    "\n"
    "Example:\n"
    "  sotoskop-lookup --registry DEF-9xx.csv '+7 (916) 123-45-67'\n"
    "  sotoskop-lookup --serve 8077 --registry DEF-9xx.csv &\n"
    "  curl 'http://127.0.0.1:8077/lookup?number=9161234567'\n";

std::string versionLine() {
    // Adjacent string literals are joined at compile time, so SOTOSKOP_VERSION must be defined as
    // a quoted string.
    return "sotoskop-lookup " SOTOSKOP_VERSION;
}

namespace {

// The values getopt_long returns for long options. They start at 1 and must stay below ':' (58)
// and '?' (63), which readCommandLine tells apart in the same switch as signs of an error.
enum Option {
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
    kNoPage,
    kAll,
    kStopTimeout,
    kAcceptShrink,
    kRegistryDir,
    kUpdate,
    kFrom,
    kChanges,
    kForce,
    kCaFile,
};

// The null third field makes getopt_long return the fourth, the enum value, and the all-zero row
// ends the table. getopt_long also accepts an unambiguous beginning of a name, "--fro" for --from,
// so a new name can make a shortened form that used to work ambiguous.
constexpr option kOptions[] = {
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
    {"no-page", no_argument, nullptr, kNoPage},
    {"all", no_argument, nullptr, kAll},
    {"stop-timeout", required_argument, nullptr, kStopTimeout},
    {"accept-shrink", no_argument, nullptr, kAcceptShrink},
    {"registry-dir", required_argument, nullptr, kRegistryDir},
    {"update", required_argument, nullptr, kUpdate},
    {"from", required_argument, nullptr, kFrom},
    {"changes", required_argument, nullptr, kChanges},
    {"force", no_argument, nullptr, kForce},
    {"ca-file", required_argument, nullptr, kCaFile},
    {nullptr, 0, nullptr, 0},
};

// In seconds, one day; it bounds both --timeout and --stop-timeout.
constexpr std::uint64_t kLongestTimeout = 86400;
constexpr std::uint64_t kMostThreads = 1024;

// What the options say, before it is known which command they make.
struct Options {
    // Grows with each --registry, in the order given. The options that hold a single value keep
    // the last one: "--format csv --format jsonl" leaves jsonl.
    std::vector<std::string> registryFiles;
    // Empty until --format is given, so that --serve and --update can refuse it; the default, tsv,
    // is filled in only when a lookup command is made.
    std::optional<Format> format;
    std::optional<service::ListenAddress> serve;
    // Empty means not given, which holds because take refuses an empty value.
    std::string registryDir;
    bool all = false;
    service::ServerOptions server;
    // Options that only the service takes.
    bool serviceOption = false;
    // Whether this and serve hold a value decides which command is made; with neither, the command
    // is a lookup.
    std::optional<std::string> update;
    update::UpdateOptions updating;
    // Options that only an update takes.
    bool updateOption = false;
    // Kept apart from the two flags above because --timeout suits both the service and an update:
    // setting either flag for it would make the other command refuse it.
    bool timeoutGiven = false;
};

// Reads the global optarg, so it may be called only while an option that takes a value is being
// handled; for one without a value optarg is null, and no string can be built from that.
Status badValue(std::string_view option) {
    return Status::error("bad value '" + std::string(optarg) + "' for --" + std::string(option));
}

// One option and its value into `options`.
Status take(int option, Options& options) {
    // Options that set a flag of their own or belong to no single command return from this switch.
    // What is left goes on to --timeout and then to the options of the service.
    switch (option) {
        case kRegistry:
            options.registryFiles.emplace_back(optarg);
            return {};
        case kFormat:
            options.format = formatNamed(optarg);
            return options.format ? Status()
                                  : Status::error("unknown format '" + std::string(optarg) +
                                                  "' (tsv, csv or jsonl)");
        case kAll:
            options.all = true;
            return {};
        case kRegistryDir:
            // "--registry-dir=" gives an empty value. Stored, it would look as if the option had
            // never been given, and the lookup would quietly use another source.
            if (*optarg == '\0') {
                return badValue("registry-dir");
            }
            options.registryDir = optarg;
            return {};
        case kUpdate:
            // An empty value would still count as given here, since update is an optional, and an
            // update would start with no directory named.
            if (*optarg == '\0') {
                return badValue("update");
            }
            options.update = optarg;
            return {};
        case kFrom:
            options.updateOption = true;
            options.updating.from = optarg;
            // Plain HTTP would let anyone on the way hand us a registry of their own.
            if (!options.updating.from.starts_with("https://")) {
                return Status::error("--from takes an https:// address, not '" +
                                     std::string(optarg) + "'");
            }
            return {};
        case kChanges:
            options.updateOption = true;
            options.updating.changesFile = optarg;
            return {};
        case kForce:
            options.updateOption = true;
            options.updating.force = true;
            return {};
        case kCaFile:
            options.updateOption = true;
            options.updating.caFile = optarg;
            return {};
        case kServe:
            if (const Result<service::ListenAddress> listen = service::readListenAddress(optarg)) {
                options.serve = *listen;
                return {};
            }
            return badValue("serve");
        default:
            break;
    }
    service::ServerOptions& server = options.server;
    if (option == kTimeout) {
        if (const Result<std::uint64_t> n = service::readCount(optarg, 1, kLongestTimeout)) {
            server.timeout = std::chrono::seconds(*n);
            // The same value goes to both commands, as it is not known yet which one is meant.
            // Without --timeout each keeps the default of its own options type.
            options.updating.stall = server.timeout;
            options.timeoutGiven = true;
            return {};
        }
        return badValue("timeout");
    }
    // Every option that gets this far is counted as one of the service. A new option that is not
    // must be handled above this line, or lookups and updates will refuse it.
    options.serviceOption = true;
    switch (option) {
        case kMaxBody:
            if (const Result<std::uint64_t> size = service::readByteSize(optarg)) {
                server.maxBody = *size;
                return {};
            }
            return badValue("max-body");
        case kMaxConnections:
            if (const Result<std::uint64_t> n = service::readCount(optarg, 1)) {
                server.maxConnections = *n;
                return {};
            }
            return badValue("max-connections");
        case kThreads:
            if (const Result<std::uint64_t> n = service::readCount(optarg, 1, kMostThreads)) {
                // The bound of kMostThreads passed to readCount keeps this narrowing cast from
                // losing anything.
                server.threads = static_cast<unsigned>(*n);
                return {};
            }
            return badValue("threads");
        case kAllowOrigin:
            server.allowOrigin = optarg;
            return {};
        case kStopTimeout:
            // The lower bound is 0 here but 1 for --timeout: a stop that waits for no request is a
            // valid choice.
            if (const Result<std::uint64_t> n = service::readCount(optarg, 0, kLongestTimeout)) {
                server.stopTimeout = std::chrono::seconds(*n);
                return {};
            }
            return badValue("stop-timeout");
        case kAcceptShrink:
            server.acceptShrink = true;
            return {};
        case kNoPage:
            server.page = false;
            return {};
        default:
            return Status::error("unknown option");
    }
}

}  // namespace

// The first error ends the reading and is returned. The checks after the loop run in a fixed
// order, --update, then --serve, then lookup, and each relies on the earlier ones having returned.
Result<Command> readCommandLine(int argc, char* const* argv) {
    Options options;
    // Zero rather than one: it makes getopt_long reset its hidden position within the arguments as
    // well, and look again at the signs that open the option string.
    optind = 0;  // a fresh start, however often the command line is read
    opterr = 0;  // our own messages
    // '+': options come before the texts; the first text ends them, as "--" does.
    // ':': a missing value is told apart from an unknown option.
    for (int c; (c = getopt_long(argc, argv, "+:", kOptions, nullptr)) != -1;) {
        switch (c) {
            case kHelp:
                // Returned at once, so later arguments are not looked at and the checks on
                // combinations are skipped; a bad option before --help is still reported.
                return Command(ShowHelp{});
            case kVersion:
                return Command(ShowVersion{});
            // Happens only when the option is the last argument. Otherwise the next argument is
            // taken as the value even if it looks like an option: "--changes --force" names a file
            // called "--force".
            case ':':
                return Status::error("option '" + std::string(argv[optind - 1]) +
                                     "' needs a value");
            case '?': {
                std::string name;
                // For an unknown short option optopt holds its letter. For an unknown long name it
                // is zero, and the argument just passed is quoted whole.
                if (optopt != 0) {
                    name.append(1, '-').append(1, static_cast<char>(optopt));
                } else {
                    name.append(argv[optind - 1]);
                }
                return Status::error("unknown option '" + name + "'");
            }
            default:
                if (Status taken = take(c, options); !taken) {
                    return taken;
                }
        }
    }
    // optind now stands at the first text. Whatever follows is a text even with a leading hyphen:
    // "--all a --format csv" gives the three texts "a", "--format" and "csv".
    std::vector<std::string> texts(argv + optind, argv + argc);
    if (!options.registryDir.empty() && !options.registryFiles.empty()) {
        return Status::error("--registry-dir and --registry: give one or the other");
    }
    if (options.update) {
        if (options.serve || !texts.empty() || options.format || options.all ||
            !options.registryFiles.empty() || !options.registryDir.empty()) {
            return Status::error("--update takes no texts and no option to look up or serve");
        }
        // --timeout does not set this flag, so "--update d --timeout 60" passes while "--update d
        // --threads 2" is refused.
        if (options.serviceOption) {
            return Status::error("--update takes --timeout, but no other option of --serve");
        }
        UpdateCommand command{std::move(options.updating)};
        command.options.dir = *options.update;
        return Command(std::move(command));
    }
    // No --update was given if this point is reached, so an option that only an update takes has
    // nothing to act on.
    if (options.updateOption) {
        return Status::error("--from, --changes, --force and --ca-file go with --update");
    }
    if (options.serve) {
        if (options.format) {
            return Status::error("--format has no effect with --serve: the Accept header chooses");
        }
        if (!texts.empty()) {
            return Status::error("--serve takes no texts: they come in requests");
        }
        if (options.all) {
            return Status::error("--all has no effect with --serve: a request asks with all=1");
        }
        // Starts from the server options as take left them, then adds where to listen and which
        // registry to load, which are kept outside them because other commands are checked against
        // them or use them too.
        ServeCommand serve{std::move(options.server)};
        serve.options.listen = *options.serve;
        serve.options.registryFiles = std::move(options.registryFiles);
        serve.options.registryDir = std::move(options.registryDir);
        return Command(std::move(serve));
    }
    // Neither --serve nor --update was given. "--timeout 5" alone gets this message, while
    // "--timeout 5 --threads 2" gets the longer one below, which covers both options.
    if (options.timeoutGiven && !options.serviceOption) {
        return Status::error("--timeout goes with --serve or --update");
    }
    if (options.serviceOption) {
        return Status::error(
            "--max-body, --max-connections, --timeout, --threads, --allow-origin, "
            "--stop-timeout, --accept-shrink and --no-page go with --serve");
    }
    if (options.all && options.registryFiles.empty() && options.registryDir.empty()) {
        return Status::error(
            "--all needs --registry: the built-in directory reads one number a text");
    }
    // At most one of the registry files and the registry directory is set here. Both may be empty,
    // and so may the texts; those cases are passed on as they are for the lookup to settle.
    return Command(LookupCommand{std::move(options.registryFiles), std::move(options.registryDir),
                                 options.format.value_or(Format::Tsv), std::move(texts),
                                 options.all});
}
