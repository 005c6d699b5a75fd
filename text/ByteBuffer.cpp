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
    if (this != &other) {
        *this = ByteBuffer(other);
    }
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) {
        return;
    }
    std::size_t room = capacity;
    char* placed = nullptr;
    bool mapped = false;
    if (capacity >= kLargeTable) {
        placed = static_cast<char*>(takeLargePages(room));
        mapped = placed != nullptr;
    }
    if (placed == nullptr) {
        room = capacity;
        placed = static_cast<char*>(::operator new(room));
    }
    if (m_size > 0) {
        std::memcpy(placed, m_data, m_size);
    }
    const std::size_t size = m_size;
    release();
    m_data = placed;
    m_size = size;
    m_capacity = room;
    m_mapped = mapped;
}

void ByteBuffer::resize(std::size_t size) {
    if (size > m_capacity) {
        reserve(std::max(size, 2 * m_capacity));
    }
    m_size = size;
}

void ByteBuffer::clear() {
    release();
}

void ByteBuffer::release() {
    if (m_data != nullptr) {
        if (m_mapped) {
            giveBackLargePages(m_data, m_capacity);
        } else {
            ::operator delete(m_data);
        }
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

}  // namespace text
