#pragma once

#include <pybind11/pybind11.h>

#include <string_view>
#include <utility>

// sotoskop.Answer: one answer, immutable. Its attributes are its fields, named as the columns of
// CSV and JSON lines name them (verdict, number, operator, ...). An answer is one small object:
// a tuple of its names and fields, which the answers of one call from the same row with the
// same verdict share, and the number's characters, made a str when asked for. A type of the C
// API rather than a bound class: a bound class's object costs two allocations and a
// registration more, which a batch of millions feels.
class AnswerType {
  public:
    // Makes the type and keeps it as `module`.Answer.
    static void bind(pybind11::module_& module);

    // The type bind kept in `module`.
    explicit AnswerType(const pybind11::module_& module);

    // A new answer. `row`: the fields' names (a tuple of interned str, "verdict" and "number"
    // first), then a str for each, the number's unused; `number`: the number, UTF-8.
    pybind11::object make(pybind11::tuple row, std::string_view number) const;

  private:
    explicit AnswerType(pybind11::object type) : m_type(std::move(type)) {}

    // An answer of these names and values, as pickled ones are remade.
    pybind11::object remade(const pybind11::tuple& names, const pybind11::tuple& values) const;

    pybind11::object m_type;
};
