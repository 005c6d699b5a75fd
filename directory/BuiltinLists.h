#pragma once

#include <cstddef>
#include <string>

#include "StringList.h"

namespace directory {

// The range list (position 0) and the link list (position 1) as built into the program,
// unpacked from the compressed bytes it carries. Each call unpacks anew; the program does it
// once.
StringList builtinLists();

// The unpacked bytes of one built-in list, exactly as shipped.
std::string builtinListText(int position);

// How many compressed bytes the program carries for one list.
std::size_t builtinListPackedSize(int position);

}  // namespace directory
