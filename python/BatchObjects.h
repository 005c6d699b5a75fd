#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BatchAnswers.h"

// The Python objects of one call's answers, each made when first needed and then shared: each
// distinct text one str, each list of values one list of them, each verdict with a list one
// tuple of an answer's fields. Must not outlive the batch whose texts it keeps.
class BatchObjects {
  public:
    // `names`: the answers' field names, verdict and number first, then one a value.
    explicit BatchObjects(pybind11::tuple names);

    // Each a str.
    pybind11::object verdict(directory::Verdict verdict);
    // Each value of list `id` of `batch`.
    std::span<const pybind11::object> values(const BatchAnswers& batch, std::uint32_t id);
    // The names, then the fields of `entry` but its number (its slot empty), as a tuple.
    pybind11::object row(const BatchAnswers& batch, const BatchAnswers::Entry& entry);
    // Where the one answer without a number of `entry`'s row and verdict is kept, null until
    // made: answers are immutable, so equal ones may be one object, and a batch holds many
    // texts without a number.
    pybind11::object& numberless(const BatchAnswers& batch, const BatchAnswers::Entry& entry);

    // The number of the answer to `text`: the text itself where it is the number and nothing
    // more, as lists of bare numbers hold, rather than a copy of it.
    static pybind11::str number(pybind11::handle text, std::string_view digits);

  private:
    pybind11::object text(std::string_view value);
    pybind11::object keptText(std::string_view value);

    struct Place {
        const char* data;
        std::size_t size;
        bool operator==(const Place&) const = default;
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const {
            return std::hash<const char*>()(p.data) ^ p.size;
        }
    };

    pybind11::tuple m_names;
    // Each null until made.
    std::array<pybind11::object, 4> m_verdicts;
    // By list id; empty until made.
    std::vector<std::vector<pybind11::object>> m_lists;
    struct Row {
        pybind11::object fields;
        pybind11::object numberless;
    };
    Row& rowOf(const BatchAnswers& batch, const BatchAnswers::Entry& entry);

    // By list id and verdict; null until made.
    std::vector<Row> m_rows;
    std::unordered_map<std::string_view, pybind11::object> m_texts;
    std::unordered_map<Place, pybind11::object, PlaceHash> m_kept;
};
