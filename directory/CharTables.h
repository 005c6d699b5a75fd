#pragma once

#include <array>
#include <cstddef>

namespace directory {

// Character tables in the engine's own layout, built for Windows-1251 rather than read from
// a locale: the user's machine need not have a Cyrillic locale for caseless matching to fold
// Cyrillic letters.
inline constexpr std::size_t kCharTablesLength = 1088;

const std::array<unsigned char, kCharTablesLength>& cp1251CharTables();

}  // namespace directory
