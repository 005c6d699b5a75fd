#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace directory {

// A text of at most N characters stored with its length; a longer value keeps its first N.
// Tables are columns of these, so loading a row allocates nothing.
template <std::size_t N>
class FixedText {
    static_assert(N > 0 && N < 256);

  public:
    FixedText() = default;
    explicit FixedText(std::string_view value) { assign(value); }

    void assign(std::string_view value) {
        m_length = static_cast<std::uint8_t>(std::min(value.size(), N));
        std::memcpy(m_data.data(), value.data(), m_length);
    }

    std::string_view view() const { return {m_data.data(), m_length}; }
    bool empty() const { return m_length == 0; }
    std::size_t size() const { return m_length; }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

  private:
    std::uint8_t m_length = 0;
    std::array<char, N> m_data{};
};

}  // namespace directory
