#pragma once

#include <string>

// A registry file as the regulator publishes it, made up but of the real file's shape, so
// that benchmarks load something as large and as long-worded without shipping the real one:
// the rows spread over the codes 900 to 999 in blocks of many sizes, with some of each code
// left unallocated and a few blocks re-listed inside earlier ones; operator, region and
// territory texts of real length; eight columns; UTF-8 with a byte-order mark. The same
// rows for the same count on every run.
std::string generatedRegistry(int rows);
