#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Bytes to be read into: a buffer of tens of megabytes is placed on large pages, and what is
// added to it is left unwritten until its reader fills it. A string would zero every byte before
// the read writes it again, which over a registry file is as long as the read itself.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::string_view bytes);
    ByteBuffer(const ByteBuffer& other) : ByteBuffer(other.view()) {}
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer() { release(); }

    // Room for `capacity` bytes in all, the bytes held kept.
    void reserve(std::size_t capacity);
    // Makes the buffer `size` bytes long; bytes added are unwritten, for the caller to fill.
    void resize(std::size_t size);
    // Empty, its memory given back.
    void clear();

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }  // a buffer is its bytes

  private:
    void release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace text
