#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace text {

// Room for a table of megabytes that is written once and then read: from kLargeTable bytes on
// it is whole large pages of its own, so that filling it takes a page fault every 2 MiB, not
// every 4 KiB (on a virtual machine those faults are most of what a load takes); below, it is
// the heap's. Large pages are a hint the system may decline; the memory holds the same.
class LargeBlock {
  public:
    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept { swap(other); }
    LargeBlock& operator=(LargeBlock&& other) noexcept {
        LargeBlock(std::move(other)).swap(*this);
        return *this;
    }
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* data() const { return m_data; }
    // At least the bytes asked for; untouched, none of it takes memory.
    std::size_t size() const { return m_size; }

  private:
    void swap(LargeBlock& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_mapped, other.m_mapped);
    }

    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

// Below this a table's rounding up to a whole large page would take more memory than the faults
// it saves are worth.
inline constexpr std::size_t kLargeTable = std::size_t{256} << 10;

// A growing array of plain values in a LargeBlock: what a std::vector of them is to its
// callers, for the tables a load fills.
template <typename T>
class LargeTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    LargeTable() = default;
    LargeTable(LargeTable&& other) noexcept
        : m_block(std::move(other.m_block)), m_size(std::exchange(other.m_size, 0)) {}
    LargeTable& operator=(LargeTable&& other) noexcept {
        m_block = std::move(other.m_block);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }
    LargeTable(const LargeTable& other) { *this = other; }
    LargeTable& operator=(const LargeTable& other) {
        if (this != &other) {
            m_size = 0;
            reserve(other.m_size);
            copyIn(other.data(), other.m_size);
            m_size = other.m_size;
        }
        return *this;
    }

    // Room for `count` values in all, taken now: a table that knows its size grows once.
    void reserve(std::size_t count) {
        if (count > capacity()) {
            LargeBlock grown(count * sizeof(T));
            if (m_size > 0) {
                std::memcpy(grown.data(), m_block.data(), m_size * sizeof(T));
            }
            m_block = std::move(grown);
        }
    }
    void push_back(const T& value) {
        if (m_size == capacity()) {
            reserve(m_size < 64 ? 64 : 2 * m_size);
        }
        std::memcpy(static_cast<void*>(data() + m_size), &value, sizeof(T));
        ++m_size;
    }
    // The first `count` values kept, the rest dropped.
    void truncate(std::size_t count) {
        if (count < m_size) {
            m_size = count;
        }
    }

    T* data() { return reinterpret_cast<T*>(m_block.data()); }
    const T* data() const { return reinterpret_cast<const T*>(m_block.data()); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_block.size() / sizeof(T); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& back() { return data()[m_size - 1]; }
    const T& back() const { return data()[m_size - 1]; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    operator std::span<const T>() const { return {data(), m_size}; }

  private:
    void copyIn(const T* from, std::size_t count) {
        if (count > 0) {
            std::memcpy(static_cast<void*>(data()), from, count * sizeof(T));
        }
    }

    LargeBlock m_block;
    std::size_t m_size = 0;
};

}  // namespace text
