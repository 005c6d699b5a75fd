#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace registry {

// A registry file's text as UTF-8. The file is UTF-8 when it says so with a byte-order mark or
// when at least as many of its lines read as UTF-8 as not; else Windows-1251. A line that does not
// fit the file's encoding is read in the other one where it fits that, and said so; a line of
// broken UTF-8 that is not Windows-1251 either is left out and named. Lines keep their numbers.
struct DecodedText {
    // The bytes themselves where they are all of one encoding and UTF-8, else `converted`.
    std::string_view text;
    std::string converted;
    // Lines read in the other encoding, with the row they carry.
    std::vector<Problem> remarks;
    // Lines left out.
    std::vector<Problem> skipped;
};

DecodedText decodeRegistryText(std::string_view bytes);

}  // namespace registry
