#include "TextPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace text {
namespace {

// A small table takes one small block; a registry of tens of megabytes goes on to larger ones.
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kSecondBlock = std::size_t{2} << 20;
constexpr std::size_t kLargestBlock = std::size_t{4} << 20;

}  // namespace

TextPool& TextPool::operator=(TextPool&& other) noexcept {
    // The texts stay where they are; what was left of the last block goes with them.
    m_blocks = std::move(other.m_blocks);
    m_kept = std::move(other.m_kept);
    m_free = std::exchange(other.m_free, nullptr);
    m_room = std::exchange(other.m_room, 0);
    m_nextBlock = std::exchange(other.m_nextBlock, 0);
    other.m_blocks.clear();
    other.m_kept.clear();
    return *this;
}

std::string_view TextPool::keep(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (const auto it = m_kept.find(text); it != m_kept.end()) {
        return *it;
    }
    if (text.size() > m_room) {
        m_nextBlock = m_blocks.empty()             ? kFirstBlock
                      : m_nextBlock < kSecondBlock ? kSecondBlock
                                                   : std::min(2 * m_nextBlock, kLargestBlock);
        // Not zeroed: written as kept.
        const LargeBlock& block = m_blocks.emplace_back(std::max(m_nextBlock, text.size()));
        m_free = reinterpret_cast<char*>(block.data());
        m_room = block.size();
    }
    std::memcpy(m_free, text.data(), text.size());
    const std::string_view kept(m_free, text.size());
    m_free += text.size();
    m_room -= text.size();
    m_kept.insert(kept);
    return kept;
}

}  // namespace text
