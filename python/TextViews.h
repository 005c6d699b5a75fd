#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Python texts as the UTF-8 bytes the answers take, read while the interpreter lock is held
// and valid while the objects and this live: bytes as they are; str as UTF-8, where a lone
// surrogate that stands for an undecodable byte (as os and sys give them) is that byte again
// and any other is written as UTF-8 would write its code point, so no str fails to be
// answered; None and NaN, pandas' missing values, as empty texts, and any other object the
// caller names as missing (pandas.NA). Numbers as a column read from a spreadsheet holds them:
// an integer (Python's or numpy's) as its decimal digits, a float that holds a whole number
// (an integer column with blanks) as that number's digits.
class TextViews {
  public:
    // Reads the items, after dropping what was read before. TypeError at an item of another
    // type; `first` is the first item's place in the whole input, for the message. `missing`,
    // where not null, is one more object read as an empty text.
    void read(std::span<PyObject* const> items, std::size_t first,
              pybind11::handle missing = pybind11::handle());
    std::span<const std::string_view> views() const { return m_views; }

  private:
    // The digits of a number, kept where they stay while the views point at them.
    std::string_view digits(PyObject* item, std::size_t place);

    std::vector<std::string_view> m_views;
    // Bytes made from texts that are not held as UTF-8.
    std::vector<pybind11::bytes> m_encoded;
    std::deque<std::string> m_digits;
};
