// Writes the four made-up registry files of the whole numbering plan into FOLDER.
#include <cstdio>
#include <string>

#include "GeneratedPlan.h"

// FOLDER must already exist, since fopen creates only the file. The first failure ends the run and
// leaves the files already written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: generate_plan FOLDER\n", stderr);
        return 2;
    }
    for (const PlanFile file :
         {PlanFile::Abc3xx, PlanFile::Abc4xx, PlanFile::Abc8xx, PlanFile::Def9xx}) {
        const std::string bytes = generatedPlanFile(file);
        const std::string path = std::string(argv[1]) + "/" + planFileName(file);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // The result of fclose counts as well, because buffered bytes may be written only then and
        // can still fail.
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
