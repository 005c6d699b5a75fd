#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "LargeTable.h"

namespace text {

// Texts kept once each, for tables whose rows repeat a few hundred names over thousands of
// rows. A kept text stays where it is for the pool's life, moves of the pool included, so rows
// hold plain views. Texts are packed into large blocks that are never zeroed: the memory a
// process touches is much of its start-up time.
class TextPool {
  public:
    TextPool() = default;
    TextPool(TextPool&& other) noexcept { *this = std::move(other); }
    TextPool& operator=(TextPool&& other) noexcept;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The pool's copy of the text, kept now if it was not yet; empty for an empty text.
    std::string_view keep(std::string_view text);

    // How many distinct texts the pool holds.
    std::size_t size() const { return m_kept.size(); }

  private:
    std::vector<LargeBlock> m_blocks;
    char* m_free = nullptr;
    std::size_t m_room = 0;
    std::size_t m_nextBlock = 0;
    std::unordered_set<std::string_view> m_kept;
};

}  // namespace text
