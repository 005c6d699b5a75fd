// Writes a made-up registry file of ROWS rows (default 17,000) for timing the batch tool.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GeneratedRegistry.h"

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 17'000;
    const std::string file = generatedRegistry(static_cast<int>(rows));
    std::fwrite(file.data(), 1, file.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
