/*
 * Keeps bytes in one owned block, taken from large pages or operator new according to its
 * capacity. Growth goes from resize to reserve, which copies the held bytes over before release
 * frees the old block. Capacity also tells release how to free, so it must stay the size
 * requested.
 */
#include "ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "LargePages.h"

namespace text {

ByteBuffer::ByteBuffer(std::string_view bytes) {
    resize(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(m_data, bytes.data(), bytes.size());
    }
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    // The copy is finished before the old block is freed, so a failed allocation leaves this
    // buffer unchanged.
    if (this != &other) {
        *this = ByteBuffer(other);
    }
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) {
        return;
    }
    char* const placed = capacity >= kLargeTable ? static_cast<char*>(takeLargePages(capacity))
                                                 : static_cast<char*>(::operator new(capacity));
    if (placed == nullptr) {
        throw std::bad_alloc();  // refused only when memory is out, as new would be
    }
    if (m_size > 0) {
        std::memcpy(placed, m_data, m_size);
    }
    // release() zeroes m_size, so the length is saved first.
    const std::size_t size = m_size;
    release();
    m_data = placed;
    m_size = size;
    m_capacity = capacity;
}

void ByteBuffer::resize(std::size_t size) {
    if (size > m_capacity) {
        // Doubling spares repeated small growth: from capacity 100, size 101 reserves 200 and size
        // 500 reserves 500.
        reserve(std::max(size, 2 * m_capacity));
    }
    // A smaller size keeps the block and its capacity.
    m_size = size;
}

void ByteBuffer::clear() {
    release();
}

void ByteBuffer::release() {
    if (m_data != nullptr) {
        if (m_capacity >= kLargeTable) {
            giveBackLargePages(m_data, m_capacity);
        } else {
            ::operator delete(m_data);
        }
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

}  // namespace text
