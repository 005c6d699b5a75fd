#pragma once

#include <string>

// The regulator's four registry files made up at their real sizes, for timing the whole plan
// without shipping the real ones: ABC-3xx (about nine million characters: many blocks of one
// number or a few, long territory texts), ABC-4xx, ABC-8xx (800 blocks whose territory lists
// most of the country's subjects, the other 80x codes, and the 8xx regions) and DEF-9xx.
// Codes and regions as the real files pair them. The same bytes on every run.
enum class PlanFile { Abc3xx, Abc4xx, Abc8xx, Def9xx };

std::string generatedPlanFile(PlanFile file);

// The file's usual name: "ABC-3xx.csv" and so on.
const char* planFileName(PlanFile file);
