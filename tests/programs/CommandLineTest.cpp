/*
 * Checks how the program's arguments become a command: which combinations are refused and with
 * what words, and what a lookup, a service or an update holds once accepted. The tests go through
 * one helper that builds an argv as main would receive it and returns a Result. On success it
 * holds one of several command types, picked out with std::get, which throws if the parser chose
 * another. On failure its status carries the message.
 */
#include "CommandLine.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The arguments come by value because argv needs writable characters. The strings are gone once
// this returns, so the command must own whatever text it keeps.
Result<Command> read(std::vector<std::string> arguments) {
    // Has to come before the pointers are taken: inserting moves the strings, and short ones keep
    // their characters inside the string object.
    arguments.insert(arguments.begin(), "sotoskop-lookup");
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    // C promises main a null pointer at argv[argc]. It is not counted, so read({}) passes an argc
    // of 1.
    argv.push_back(nullptr);
    return readCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// The message is compared whole, so a change to its wording, or to a list of options quoted in it,
// needs a change here.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, SaysWhy) {
    const Result<Command> command = read(GetParam().arguments);
    ASSERT_FALSE(command.ok());
    EXPECT_EQ(command.status().message(), GetParam().message);
}

// Where a service option is the one at fault, a valid "--serve 0" comes first, so the refusal
// can't be the one for using that option alone. Some values sit just past a natural limit: 65536
// is one above the largest port, and 86401 is one second more than a day.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Refused,
    testing::Values(
        RefusedCase{"UnknownLong", {"--frobnicate"}, "unknown option '--frobnicate'"},
        RefusedCase{"UnknownShort", {"-x", "9001234567"}, "unknown option '-x'"},
        RefusedCase{"MissingValue", {"--registry"}, "option '--registry' needs a value"},
        RefusedCase{
            "UnknownFormat", {"--format", "xml"}, "unknown format 'xml' (tsv, csv or jsonl)"},
        RefusedCase{"BadPort", {"--serve", "65536"}, "bad value '65536' for --serve"},
        RefusedCase{
            "BadBody", {"--serve", "0", "--max-body", "1T"}, "bad value '1T' for --max-body"},
        RefusedCase{"LongTimeout",
                    {"--serve", "0", "--timeout", "86401"},
                    "bad value '86401' for --timeout"},
        RefusedCase{"NoThreads", {"--serve", "0", "--threads", "0"}, "bad value '0' for --threads"},
        RefusedCase{"FormatWithServe",
                    {"--serve", "0", "--format", "csv"},
                    "--format has no effect with --serve: the Accept header chooses"},
        RefusedCase{"TextsWithServe",
                    {"--serve", "0", "9001234567"},
                    "--serve takes no texts: they come in requests"},
        RefusedCase{"ServiceOptionAlone",
                    {"--threads", "5", "9001234567"},
                    "--max-body, --max-connections, --timeout, --threads, --allow-origin, "
                    "--stop-timeout, --accept-shrink and --no-page go with --serve"},
        RefusedCase{"TimeoutAlone",
                    {"--timeout", "5", "9001234567"},
                    "--timeout goes with --serve or --update"},
        RefusedCase{"PlainHttpMirror",
                    {"--update", "sets", "--from", "http://mirror.example/"},
                    "--from takes an https:// address, not 'http://mirror.example/'"},
        RefusedCase{"UpdateWithTexts",
                    {"--update", "sets", "9001234567"},
                    "--update takes no texts and no option to look up or serve"},
        RefusedCase{"UpdateWithServiceOption",
                    {"--update", "sets", "--threads", "2"},
                    "--update takes --timeout, but no other option of --serve"},
        RefusedCase{"UpdateOptionAlone",
                    {"--force", "9001234567"},
                    "--from, --changes, --force and --ca-file go with --update"},
        RefusedCase{"DirAndFiles",
                    {"--registry-dir", "sets", "--registry", "DEF-9xx.csv"},
                    "--registry-dir and --registry: give one or the other"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(CommandLine, LooksUpTextsOrStandardInput) {
    // No arguments at all is a valid lookup with no texts and no registry files, and tsv as its
    // format.
    const Result<Command> plain = read({});
    ASSERT_TRUE(plain.ok());
    const auto& lookup = std::get<LookupCommand>(*plain);
    EXPECT_TRUE(lookup.texts.empty());
    EXPECT_TRUE(lookup.registryFiles.empty());
    EXPECT_EQ(lookup.format, Format::Tsv);

    // The first text ends the options, as "--" does; later files add to earlier ones.
    const Result<Command> texts = read({"--registry", "a.csv", "--registry=b.csv", "--format",
                                        "jsonl", "--", "-9001234567", "--help"});
    ASSERT_TRUE(texts.ok()) << texts.status().message();
    const auto& withFiles = std::get<LookupCommand>(*texts);
    EXPECT_EQ(withFiles.registryFiles, (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(withFiles.format, Format::Jsonl);
    // The "--" itself is not kept as a text. What follows it is taken as it stands, even with a
    // leading dash.
    EXPECT_EQ(withFiles.texts, (std::vector<std::string>{"-9001234567", "--help"}));
    // Here no "--" is given: the number ends the options, so "--help" is the second text and not a
    // request for help.
    EXPECT_EQ(std::get<LookupCommand>(*read({"9001234567", "--help"})).texts.size(), 2u);
}

TEST(CommandLine, ServesWithItsOptions) {
    const Result<Command> command =
        read({"--serve", "[::1]:8077", "--registry", "DEF-9xx.csv", "--max-body", "1K",
              "--max-connections", "9", "--timeout", "3", "--threads", "2", "--allow-origin",
              "https://example.org", "--no-page"});
    ASSERT_TRUE(command.ok()) << command.status().message();
    const service::ServerOptions& o = std::get<ServeCommand>(*command).options;
    // The brackets only part the IPv6 address from the port and are not kept in the address.
    EXPECT_EQ(o.listen.address, "::1");
    EXPECT_EQ(o.listen.port, 8077);
    EXPECT_EQ(o.registryFiles, std::vector<std::string>{"DEF-9xx.csv"});
    // The suffix K counts in 1024s, so "1K" is 1024 bytes.
    EXPECT_EQ(o.maxBody, 1024u);
    EXPECT_EQ(o.maxConnections, 9u);
    EXPECT_EQ(o.timeout, std::chrono::seconds(3));
    EXPECT_EQ(o.threads, 2u);
    EXPECT_EQ(o.allowOrigin, "https://example.org");
    EXPECT_FALSE(o.page);

    // Copied, not bound by reference: the Result is a temporary and is gone at the end of this
    // statement.
    const service::ServerOptions defaults = std::get<ServeCommand>(*read({"--serve", "0"})).options;
    // A bare port listens on the loopback address only, so serving other machines takes an
    // explicit address.
    EXPECT_EQ(defaults.listen.address, "127.0.0.1");
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    EXPECT_EQ(defaults.maxBody, std::uint64_t{64} << 20);
    EXPECT_EQ(defaults.maxConnections, 4096u);
    EXPECT_EQ(defaults.timeout, std::chrono::seconds(10));
    EXPECT_TRUE(defaults.page);
}

TEST(CommandLine, UpdatesWithItsOptions) {
    const Result<Command> command =
        read({"--update", "sets", "--from", "https://mirror.example/", "--changes", "c.csv",
              "--force", "--ca-file", "ca.pem", "--timeout", "5"});
    ASSERT_TRUE(command.ok()) << command.status().message();
    const update::UpdateOptions& options = std::get<UpdateCommand>(*command).options;
    EXPECT_EQ(options.dir, "sets");
    EXPECT_EQ(options.from, "https://mirror.example/");
    EXPECT_EQ(options.changesFile, "c.csv");
    EXPECT_TRUE(options.force);
    EXPECT_EQ(options.caFile, "ca.pem");
    // The same --timeout option fills a different field here than under --serve, and its default
    // differs too: 30 seconds for an update, 10 for the service.
    EXPECT_EQ(options.stall, std::chrono::seconds(5));

    const Result<Command> plain = read({"--update", "sets"});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(std::get<UpdateCommand>(*plain).options.from, update::kRegulatorSite);
    EXPECT_EQ(std::get<UpdateCommand>(*plain).options.stall, std::chrono::seconds(30));
}

TEST(CommandLine, HelpAndVersionStopAtTheirPlace) {
    // Arguments are read from left to right and the first one that settles the matter wins. After
    // --help the unknown option is never reached; in the other order it is refused before --help
    // is seen.
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(*read({"--help", "--frobnicate"})));
    EXPECT_FALSE(read({"--frobnicate", "--help"}).ok());
    EXPECT_TRUE(std::holds_alternative<ShowVersion>(*read({"--version"})));
}

}  // namespace
