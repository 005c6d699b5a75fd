#pragma once

#include <string>
#include <string_view>

namespace plan {

// Finds the Russian telephone number written in a text, and only a real one. The text is read
// as groups of digits between separators (blanks of any kind, hyphens and dashes, dots,
// parentheses). A number is a run of whole consecutive groups, at most four separators apart,
// whose digits are a national number of ten digits beginning with 3, 4, 8 or 9, with or
// without the trunk prefix 7 or 8 before it; after a '+' the run is the number only when it
// is +7 and the ten digits. A group is never split, so the digits of a longer group (an
// account, a flat number written against the number) are never taken for a number, and a
// group written against a letter ("ИНН7707049388") is no part of one. Where several numbers
// stand, the last one wins.
//
// The national number found, ten digits, into `national`; false when there is none.
bool findNationalNumber(std::string_view utf8Text, std::string& national);

}  // namespace plan
