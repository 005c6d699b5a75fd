#pragma once

#include <Python.h>

#include <cstdint>
#include <string_view>

// sotoskop.Answer: one answer as Python sees it, an immutable object whose attributes are the
// names of the answer's fields as JSON lines name them (verdict, number, operator, ...), with
// as_dict(). A plain C type rather than a bound class, and small: a batch makes millions of
// them, so one holds only its number and its row in a table of rows (the fields but the
// number) that all answers of its call share. Neither is tracked by the cycle collector: they
// hold strings only.
namespace answer_object {

// Makes the types; once, when the module loads. Null with an error set on failure.
PyTypeObject* makeType();

// A new, empty table of rows of fields named by `names` (a tuple of str, shared by all answers
// of a source, the first two "verdict" and "number"). Null with an error set on failure.
PyObject* makeTable(PyObject* names);

// Adds a row to `table` and says where it is: `verdict`, then `values`, as many as the names
// after the number. Takes references of its own.
std::uint32_t addRow(PyObject* table, PyObject* verdict, PyObject* const* values);

// A new answer of `type`: row `row` of `table` with the number `digits` (ASCII), or with the
// number `number` (a str, borrowed) where `number` is not null. Null with an error set on
// failure.
PyObject* make(PyTypeObject* type, PyObject* table, std::uint32_t row, std::string_view digits,
               PyObject* number = nullptr);

}  // namespace answer_object
