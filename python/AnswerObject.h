#pragma once

#include <Python.h>

#include <cstddef>

// sotoskop.Answer: one answer as Python sees it, an immutable object whose attributes are the
// names of the answer's fields as JSON lines name them (verdict, number, operator, ...), with
// as_dict(). A plain C type rather than a bound class: a batch makes millions of them, and
// this one is made in one allocation and never tracked by the cycle collector (it holds
// strings only).
namespace answer_object {

// Makes the type; once, when the module loads. Null with an error set on failure.
PyTypeObject* makeType();

// A new answer of `type` whose fields are named by `names` (a tuple of str, shared by all
// answers of a source) and hold `fields`, whose references it takes: as many as the names.
PyObject* make(PyTypeObject* type, PyObject* names, PyObject* const* fields);

}  // namespace answer_object
