#include "TextPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace text {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

TextPool& TextPool::operator=(TextPool&& other) noexcept {
    // The texts stay where they are; what was left of the last block goes with them.
    m_blocks = std::move(other.m_blocks);
    m_kept = std::move(other.m_kept);
    m_free = std::exchange(other.m_free, nullptr);
    m_room = std::exchange(other.m_room, 0);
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
        m_room = std::max(kBlock, text.size());
        m_blocks.emplace_back(new char[m_room]);
        m_free = m_blocks.back().get();
    }
    std::memcpy(m_free, text.data(), text.size());
    const std::string_view kept(m_free, text.size());
    m_free += text.size();
    m_room -= text.size();
    m_kept.insert(kept);
    return kept;
}

}  // namespace text
