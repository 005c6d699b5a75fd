#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace registry {

// A folder that `sotoskop-lookup --update` keeps: sets of the regulator's files, each in a
// folder of its own, and the link `current` to the set in use. Readers resolve the link once
// and read every file from the folder it names, so a swap never gives them a mix of two sets.

// The files the regulator publishes, as it names them.
inline constexpr std::array<std::string_view, 4> kSetFiles = {"ABC-3xx.csv", "ABC-4xx.csv",
                                                              "ABC-8xx.csv", "DEF-9xx.csv"};
inline constexpr std::string_view kCurrentLink = "current";
inline constexpr std::string_view kPreviousLink = "previous";

// The folder `current` names now, as an absolute path; fails when there is none.
Result<std::string> currentSet(const std::string& dir);

// The registry files of the set in use, in the order of kSetFiles.
Result<std::vector<std::string>> currentSetFiles(const std::string& dir);

}  // namespace registry
