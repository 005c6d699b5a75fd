#include "TextViews.h"

#include <cmath>
#include <string>

namespace py = pybind11;

namespace {

// The str's bytes; never fails.
py::bytes encoded(PyObject* text) {
    PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogateescape");
    if (bytes == nullptr) {
        PyErr_Clear();
        bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
        if (bytes == nullptr) {
            throw py::error_already_set();
        }
    }
    return py::reinterpret_steal<py::bytes>(bytes);
}

}  // namespace

void TextViews::read(std::span<PyObject* const> items, std::size_t first, py::handle missing) {
    m_views.clear();
    m_encoded.clear();
    m_views.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = items[i];
        if (PyUnicode_Check(item)) {
            if (PyUnicode_IS_ASCII(item)) {
                m_views.emplace_back(static_cast<const char*>(PyUnicode_DATA(item)),
                                     static_cast<std::size_t>(PyUnicode_GET_LENGTH(item)));
                continue;
            }
            item = m_encoded.emplace_back(encoded(item)).ptr();
        }
        if (PyBytes_Check(item)) {
            m_views.emplace_back(PyBytes_AS_STRING(item),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(item)));
        } else if (item == Py_None || (missing && item == missing.ptr()) ||
                   (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)))) {
            m_views.emplace_back();
        } else {
            throw py::type_error("text " + std::to_string(first + i) + " is " +
                                 Py_TYPE(item)->tp_name +
                                 "; texts are str or bytes (None and NaN count as empty)");
        }
    }
}
