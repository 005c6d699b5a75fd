#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Directory.h"

// The window's lookup rules worked out the plain way, as the yardstick that the batch tool's
// index is held against in the tests and the full-scale agreement check.
namespace reference {

// For each number text of a sorted list, the first row whose bounds (from, to) contain it,
// by plain text comparisons, or -1.
std::vector<int> firstRows(const std::vector<std::pair<std::string, std::string>>& bounds,
                           const std::vector<std::string>& sorted);
// The same over the range table's rows.
std::vector<int> firstRows(const directory::Directory& d, const std::vector<std::string>& sorted);

// The first range row whose bounds contain the number text, walking from the first row with
// plain text comparisons; -1 for none.
int firstRow(const directory::Directory& d, std::string_view numberText);

// The first link row whose key is the range row's operator and region, or -1.
int firstLinkRow(const directory::Directory& d, int row);

// The line the window's own lookup gives for a UTF-8 text, written as the batch tool writes it.
std::string toolLine(directory::Directory& d, const std::string& utf8Text);

}  // namespace reference
