#pragma once

#include <Python.h>

#include <string_view>

// sotoskop.Answer: one answer as Python sees it, an immutable object whose attributes are the
// names of the answer's fields as JSON lines name them (verdict, number, operator, ...), with
// as_dict(). A plain C type rather than a bound class, and small: a batch makes millions of
// them, so one holds only its number and a row it shares with every answer of its batch that
// has the same verdict and values, and is never tracked by the cycle collector (a row holds
// strings only).
namespace answer_object {

// Makes the type; once, when the module loads. Null with an error set on failure.
PyTypeObject* makeType();

// A new row: the fields other than the number, which `names` (a tuple of str, shared by all
// answers of a source) names from the third on. Takes no references. Null with an error set
// on failure.
PyObject* makeRow(PyObject* names, PyObject* verdict, PyObject* const* values);

// A new answer of `type` with `row` (borrowed) and the number `digits` (ASCII), or with the
// number `number` (a str, borrowed) where `number` is not null.
PyObject* make(PyTypeObject* type, PyObject* row, std::string_view digits,
               PyObject* number = nullptr);

}  // namespace answer_object
