/*
 * Runs the lookup tool as a separate process and compares its exit status, output and messages
 * with expected text. Most tests go through runTool, which feeds standard input from a temporary
 * file and collects what the tool writes. The closed pipe test builds its own pipeline, since it
 * needs the exit status of a command in the middle of one. The tool's path and the directory of
 * the registry files come from macros that are defined outside the code here.
 */
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The status stays -1 when the shell could not be started or did not exit normally, which no exit
// status equals. Errors are filled in only for a run that keeps them apart; otherwise they stand
// in the output.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// An empty name gives the directory itself, which one test uses as a registry that cannot be read.
std::string registryFile(const std::string& name) {
    return std::string(SOTOSKOP_REGISTRY_FIXTURES) + "/" + name;
}

// Runs the installed-like tool through the shell, as a user would. With `apart`, standard
// error is kept apart from the output; otherwise they are one.
Outcome runTool(const std::string& arguments, const std::string& input = "", bool apart = false) {
    // CTest runs the cases in parallel processes: each needs its own files.
    const std::string inputFile =
        testing::TempDir() + "lookup_input_" + std::to_string(getpid()) + ".txt";
    const std::string errorFile =
        testing::TempDir() + "lookup_error_" + std::to_string(getpid()) + ".txt";
    // The temporary stream closes at the end of this statement, so the input is complete in the
    // file before the shell opens it.
    std::ofstream(inputFile, std::ios::binary) << input;
    // The arguments reach the shell as they are: callers quote texts with spaces or parentheses
    // themselves, and can add a redirection of their own, as the lost output test does with
    // /dev/full.
    const std::string command = std::string(SOTOSKOP_LOOKUP) + " " + arguments + " <" + inputFile +
                                (apart ? " 2>" + errorFile : " 2>&1");
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    // The output is read to its end before pclose. Closing earlier could end a tool that is still
    // writing with a broken pipe.
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        result.out.append(buffer.data(), n);
    }
    // pclose waits for the command to end, so the error file is complete when it is read below.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (apart) {
        std::ifstream err(errorFile, std::ios::binary);
        result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    }
    return result;
}

TEST(LookupTool, LooksUpArgumentsInTheBuiltInDirectory) {
    // Each argument is one text and gives one line. The quoted one has seven digits, too few for a
    // number.
    const Outcome r = runTool("9160000000 '8 (916) 000' 9001234567 author");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Found\t9160000000\tОАО \"Мобильные Телесистемы\"\tМосква\t"
              "03.06.2002\thttp://www.mts.ru/moscow/\thttp://www.mts.ru/moscow/sms/\t2\t"
              "ОАО \"Мобильные Телесистемы\"\n"
              "NoNumber\t\t\t\t\t\t\t\t\n"
              "NotFound\t9001234567\t\t\t\t\t\t\t\n"
              "Credits\t\t\t\t\t\t\t\t\n");
}

TEST(LookupTool, ReadsStandardInputWhenGivenNoText) {
    // The input mixes a CRLF ending, a byte that is not valid UTF-8 and a last line without a
    // break; each still gets its answer.
    const Outcome r = runTool("", "9001234567\r\n\xFF\n9001234567");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "NotFound\t9001234567\t\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\t\n"
              "NotFound\t9001234567\t\t\t\t\t\t\t\n");
}

TEST(LookupTool, ReadsLinesEndedByCrAloneWhereNoLfStands) {
    // A spreadsheet's "Macintosh" text ends its lines with CR.
    EXPECT_EQ(runTool("", "9001234567\r\xFF\r9001234567\r").out,
              "NotFound\t9001234567\t\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\t\n"
              "NotFound\t9001234567\t\t\t\t\t\t\t\n");
    EXPECT_EQ(runTool("--registry " + registryFile("def-9xx-2026.csv") + " --all",
                      "x\r9000000000 9000000001", true)
                  .out,
              "NoNumber\t1\n"
              "NotFound\t9000000000\t\t\t\t\tmobile\t2\n"
              "NotFound\t9000000001\t\t\t\t\tmobile\t2\n");
    // Where LF ends lines, a CR inside one is part of its text.
    EXPECT_EQ(runTool("", "9001234567\r9001234568\n").out, "NotFound\t9001234568\t\t\t\t\t\t\t\n");
}

// Standard error is joined to the output here, so one comparison of the beginning covers answers
// and complaints alike. Two cases fix where options end: after --, a text may begin with a dash,
// and after the first text even --help is a text, answered with NoNumber.
TEST(LookupTool, Options) {
    const struct {
        std::string arguments;
        int status;
        std::string outputStart;
    } cases[] = {
        {"--help", 0, "Usage: sotoskop-lookup"},
        {"--version", 0, "sotoskop-lookup " PROJECT_VERSION_DECLARED "\n"},
        {"--frobnicate", 2, "sotoskop-lookup: unknown option '--frobnicate'\nUsage:"},
        {"-x 9001234567", 2, "sotoskop-lookup: unknown option '-x'"},
        {"-- -9001234567", 0, "NotFound\t9001234567"},
        {"--format csv 9001234567", 0,
         "verdict,number,operator,region,date,site,sms,logo,operator_name\nNotFound,9001234567,,,,,"
         ",,"
         "\n"},
        {"--format=jsonl abc", 0, "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\""},
        {"--format xml 9001234567", 2, "sotoskop-lookup: unknown format 'xml'"},
        {"--registry", 2, "sotoskop-lookup: option '--registry' needs a value\nUsage:"},
        {"9001234567 --help", 0, "NotFound\t9001234567\t\t\t\t\t\t\t\nNoNumber\t"},
    };
    for (const auto& c : cases) {
        const Outcome r = runTool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(r.out.starts_with(c.outputStart)) << c.arguments << ": " << r.out;
    }
}

// Two files, the first with a bad row and a landline row, the second in Windows-1251:
// the first row that holds a number answers, files in the order given.
TEST(LookupTool, AnswersFromRegistryFilesInTheOrderGiven) {
    const std::string texts = " '+7 (916) 050-00-00' 9771235500 9771245000 9000000000 abc";
    // Both files hold 9160500000 under different operators, so its answer shows which file was
    // asked first. 9771245000 is answered from the second file, which shows that a number missed
    // by the first is still looked for in the next.
    const Outcome newFirst = runTool("--registry " + registryFile("def-9xx-2026.csv") +
                                         " --registry " + registryFile("def-9xx-2012.csv") + texts,
                                     "", true);
    // A skipped row is reported but does not make the run fail.
    EXPECT_EQ(newFirst.status, 0);
    EXPECT_EQ(newFirst.out,
              "Found\t9160500000\tПАО \"Мобильные ТелеСистемы\"\t"
              "г. Москва и Московская область\tг. Москва\t7740000076\tmobile\tEurope/Moscow\t"
              "ПАО \"Мобильные ТелеСистемы\"\n"
              "Found\t9771235500\tООО \"Т2 Мобайл\"\tРеспублика Татарстан\t"
              "Казань; Набережные Челны\t7743895280\tmobile\tEurope/Moscow\tООО \"Т2 Мобайл\"\n"
              "Found\t9771245000\tЗАО \"Смарт\"\tТатарстан\t\t\tmobile\tEurope/Moscow\tЗАО "
              "\"Смарт\"\n"
              "NotFound\t9000000000\t\t\t\t\tmobile\n"
              "NoNumber\n");
    // The messages follow the order of loading: a bad row with its file and line, the counts of
    // each file, then one summary over all files. The 4 and 2 rows loaded make the 6 in the
    // summary, 5 mobile and 1 geographic.
    EXPECT_EQ(newFirst.err, registryFile("def-9xx-2026.csv") +
                                ":5: from '12400x' is not a number of up to 7 digits\n" +
                                registryFile("def-9xx-2026.csv") + ": 4 rows loaded, 1 skipped\n" +
                                registryFile("def-9xx-2012.csv") +
                                ": 2 rows loaded, 0 skipped\n"
                                "sotoskop-lookup: 6 rows: 5 mobile, 1 geographic, 0 freephone, 0 "
                                "non-geographic; 0 without a single time zone\n");

    // The same files the other way round: the row for 9160500000 now comes from the 2012 file.
    const Outcome oldFirst = runTool("--registry " + registryFile("def-9xx-2012.csv") +
                                         " --registry " + registryFile("def-9xx-2026.csv") + texts,
                                     "", true);
    EXPECT_TRUE(oldFirst.out.starts_with(
        "Found\t9160500000\tОАО \"Мегафон\"\tМосква\t\t\tmobile\tEurope/Moscow\tОАО "
        "\"Мегафон\"\n"))
        << oldFirst.out;
}

TEST(LookupTool, AllAnswersEveryNumberOfEachTextWithItsLine) {
    const std::string registry = "--registry " + registryFile("def-9xx-2026.csv") + " --all";
    const std::string input =
        "Тел.: 8 (916) 050-00-00; факс: 8 812 123-45-67\nabc\r\n9000000000 16.09.2026";
    // Standard error is kept apart in the registry runs that compare the whole output, because the
    // messages about loading would otherwise stand before the answers.
    EXPECT_EQ(runTool(registry, input, true).out,
              "Found\t9160500000\tПАО \"Мобильные ТелеСистемы\"\t"
              "г. Москва и Московская область\tг. Москва\t7740000076\tmobile\tEurope/Moscow\t"
              "ПАО \"Мобильные ТелеСистемы\"\t1\n"
              "Found\t8121234567\tПАО \"Ростелеком\"\tг. Санкт-Петербург\t\t7707049388\t"
              "geographic\tEurope/Moscow\tПАО \"Ростелеком\"\t1\n"
              "NoNumber\t2\n"
              "NotFound\t9000000000\t\t\t\t\tmobile\t3\n");
    // For texts given as arguments the line is the argument's place: both numbers of the first
    // carry 1, and x carries 2.
    EXPECT_EQ(
        runTool(registry + " --format csv '9000000000 9000000001' x", "", true).out,
        "verdict,number,operator,region,territory,tax_number,kind,timezone,operator_name,line\n"
        "NotFound,9000000000,,,,,mobile,,,1\n"
        "NotFound,9000000001,,,,,mobile,,,1\n"
        "NoNumber,,,,,,,,,2\n");
    EXPECT_EQ(runTool(registry + " --format jsonl x", "", true).out,
              "{\"verdict\":\"NoNumber\",\"number\":\"\",\"operator\":\"\",\"region\":\"\","
              "\"territory\":\"\",\"tax_number\":\"\",\"kind\":\"\",\"timezone\":\"\","
              "\"operator_name\":\"\",\"line\":1}\n");
    // Without --all the same text gives its last number alone, and no line.
    EXPECT_EQ(runTool("--registry " + registryFile("def-9xx-2026.csv") + " '9000000000 9000000001'",
                      "", true)
                  .out,
              "NotFound\t9000000001\t\t\t\t\tmobile\n");
}

TEST(LookupTool, AllNeedsRegistryFiles) {
    // The second case names a registry and is refused all the same, with --serve beside --all. The
    // message must begin with --all, so it comes ahead of any complaint about the file x.
    for (const std::string arguments : {"--all 9160000000", "--all --serve 0 --registry x"}) {
        const Outcome r = runTool(arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_TRUE(r.out.starts_with("sotoskop-lookup: --all ")) << r.out;
    }
}

TEST(LookupTool, LostOutputIsSaidAndAClosedPipeEndsQuietly) {
    // The cases cover the different things the tool writes: answers to arguments, the help, the
    // version, answers from a registry and, with no arguments, answers to standard input.
    for (const std::string& arguments :
         {std::string("9160000000"), std::string("--help"), std::string("--version"),
          "--registry " + registryFile("def-9xx-2012.csv") + " 1", std::string("")}) {
        // On Linux, writing to /dev/full fails as on a full disk. Status 1 tells lost output from
        // the 2 of a wrong command line.
        const Outcome full = runTool(arguments + " >/dev/full", "9160000000\n", true);
        EXPECT_EQ(full.status, 1) << arguments;
        EXPECT_TRUE(full.err.ends_with(": No space left on device\n")) << arguments << full.err;
        // Searched for anywhere in the text, since a registry run has its loading messages first.
        EXPECT_NE(full.err.find("sotoskop-lookup: writing the "), std::string::npos) << full.err;
    }
    // The reader takes a few bytes and goes; the tool ends by the usual signal, without a word.
    const std::string errorFile = testing::TempDir() + "lookup_closed_" + std::to_string(getpid());
    // bash is named because PIPESTATUS is not in every sh, and the single quotes keep the outer
    // shell from expanding it. Index 2 is the tool, after yes and the first head. The answers to
    // 200000 lines are far more than a pipe holds, so the tool is still writing when the last head
    // goes.
    const std::string command = "bash -c 'yes 9160000000 | head -n 200000 | " +
                                std::string(SOTOSKOP_LOOKUP) + " 2>" + errorFile +
                                " | head -c 10; exit ${PIPESTATUS[2]}'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 64> buffer{};
    const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe);
    const int status = pclose(pipe);
    // Exactly the ten bytes that head -c 10 lets through: five letters, a tab and four digits.
    EXPECT_EQ(std::string(buffer.data(), n), "Found\t9160");
    // A shell reports a command ended by a signal as 128 plus the signal's number, 141 for SIGPIPE
    // on Linux.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 128 + SIGPIPE);
    std::ifstream err(errorFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()),
              "");
}

TEST(LookupTool, ARegistryThatCannotBeUsedStopsTheToolBeforeAnyAnswer) {
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {registryFile("no-such-file.csv"), ": No such file or directory\n"},
        {registryFile("empty.csv"), ": no row could be read\n"},
        {registryFile("picture.png"), ": not a text file\n"},
        {registryFile(""), ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        // A usable file comes first, so that the failure of the second must hold back answers the
        // tool could already look up.
        const Outcome r = runTool("--registry " + registryFile("def-9xx-2026.csv") +
                                      " --registry " + c.file + " 9160000000",
                                  "", true);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        // Only the end is compared, because the messages about the first file come before it.
        EXPECT_TRUE(r.err.ends_with("sotoskop-lookup: " + c.file + c.message)) << r.err;
    }
}

}  // namespace
