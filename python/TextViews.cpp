#include "TextViews.h"

#include <cmath>

namespace {

// The str's bytes, new; never fails.
PyObject* encoded(PyObject* text) {
    PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogateescape");
    if (bytes == nullptr) {
        PyErr_Clear();
        bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
    }
    return bytes;
}

}  // namespace

TextViews::~TextViews() {
    clear();
}

void TextViews::clear() {
    m_views.clear();
    for (PyObject* bytes : m_encoded) {
        Py_DECREF(bytes);
    }
    m_encoded.clear();
}

bool TextViews::read(std::span<PyObject* const> items, std::size_t first, PyObject* missing) {
    clear();
    m_views.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = items[i];
        if (PyUnicode_Check(item)) {
            if (PyUnicode_IS_ASCII(item)) {
                m_views.emplace_back(static_cast<const char*>(PyUnicode_DATA(item)),
                                     static_cast<std::size_t>(PyUnicode_GET_LENGTH(item)));
                continue;
            }
            PyObject* bytes = encoded(item);
            if (bytes == nullptr) {
                return false;
            }
            m_encoded.push_back(bytes);
            item = bytes;
        }
        if (PyBytes_Check(item)) {
            m_views.emplace_back(PyBytes_AS_STRING(item),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(item)));
        } else if (item == Py_None || (missing != nullptr && item == missing) ||
                   (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)))) {
            m_views.emplace_back();
        } else {
            PyErr_Format(PyExc_TypeError,
                         "text %zu is %.100s; texts are str or bytes (None and NaN count as "
                         "empty)",
                         first + i, Py_TYPE(item)->tp_name);
            return false;
        }
    }
    return true;
}
