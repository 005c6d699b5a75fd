#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the installed-like tool through the shell, as a user would.
Outcome RunTool(const std::string& arguments, const std::string& input = "") {
    // CTest runs the cases in parallel processes: each needs its own input file.
    const std::string inputFile =
        testing::TempDir() + "lookup_input_" + std::to_string(getpid()) + ".txt";
    std::ofstream(inputFile, std::ios::binary) << input;
    const std::string command =
        std::string(SOTOSKOP_LOOKUP) + " " + arguments + " <" + inputFile + " 2>&1";
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        result.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(LookupTool, LooksUpArgumentsInTheBuiltInDirectory) {
    const Outcome r = RunTool("9160000000 '8 (916) 000' 9001234567 author");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Found\t9160000000\tОАО \"Мобильные Телесистемы\"\tМосква\t"
              "03.06.2002\thttp://www.mts.ru/moscow/\thttp://www.mts.ru/moscow/sms/\t2\n"
              "NoNumber\t\t\t\t\t\t\t\n"
              "NotFound\t9001234567\t\t\t\t\t\t\n"
              "Credits\t\t\t\t\t\t\t\n");
}

TEST(LookupTool, ReadsStandardInputWhenGivenNoText) {
    const Outcome r = RunTool("", "9001234567\r\n\xFF\n9001234567");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "NotFound\t9001234567\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\n"
              "NotFound\t9001234567\t\t\t\t\t\t\n");
}

TEST(LookupTool, Options) {
    const struct {
        std::string arguments;
        int status;
        std::string outputStart;
    } cases[] = {
        {"--help", 0, "Usage: sotoskop-lookup"},
        {"--version", 0, "sotoskop-lookup 3.0\n"},
        {"--frobnicate", 2, "sotoskop-lookup: unknown option '--frobnicate'\nUsage:"},
        {"-x 9001234567", 2, "sotoskop-lookup: unknown option '-x'"},
        {"-- -9001234567", 0, "NotFound\t9001234567"},
    };
    for (const auto& c : cases) {
        const Outcome r = RunTool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(r.out.starts_with(c.outputStart)) << c.arguments << ": " << r.out;
    }
}

}  // namespace
