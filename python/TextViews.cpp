/*
 * Turns a block of Python objects into string views, one per item in the same order. Bytes and
 * ASCII str are viewed in place, other str through encoded copies, and numbers through digit
 * strings; both kinds of copy are kept in members. The views borrow from the items and those
 * members, so the next read ends them.
 */
#include "TextViews.h"

#include <charconv>
#include <cmath>
#include <string>

namespace py = pybind11;

namespace {

// The str's bytes; never fails.
py::bytes encoded(PyObject* text) {
    // U+DCFF becomes the byte FF here, but U+D800 raises; the error is cleared and the second
    // handler writes it as ED A0 80.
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

[[noreturn]] void refuse(std::size_t place, PyObject* item, const char* why) {
    throw py::type_error("text " + std::to_string(place) + " is " + Py_TYPE(item)->tp_name + why);
}

constexpr const char* kTypes =
    "; texts are str or bytes, or integers written as their digits (None and NaN count as "
    "empty)";

// numpy's bool is no integer to Python, but it keeps __index__ in some versions: a column of
// truth values is no column of numbers either way.
bool isTruthValue(PyObject* item) {
    return PyBool_Check(item) || std::string_view(Py_TYPE(item)->tp_name) == "numpy.bool_";
}

}  // namespace

std::string_view TextViews::digits(PyObject* item, std::size_t place) {
    // A short string holds its characters inside itself, so the container must not move its
    // elements as it grows; a deque does not.
    std::string& kept = m_digits.emplace_back();
    if (PyFloat_Check(item)) {
        const double value = PyFloat_AS_DOUBLE(item);
        // Beyond 2^53 a float no longer tells its last digits: a number it rounded is no text.
        constexpr double kExact = 9007199254740992.0;
        // Infinity equals its own floor and is stopped by the size test; NaN was taken as empty in
        // read(). What passes fits a long long: 61999.0 gives "61999", 1.5 is refused.
        if (value != std::floor(value) || std::fabs(value) > kExact) {
            refuse(place, item,
                   "; a float is read as a text only where it holds a whole number exactly");
        }
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
        kept.assign(buffer, end);
        return kept;
    }
    PyObject* number = PyNumber_Index(item);
    if (number == nullptr) {
        throw py::error_already_set();
    }
    const py::object owned = py::reinterpret_steal<py::object>(number);
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number, &overflow);
    if (overflow == 0) {
        char buffer[24];
        kept.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    } else {
        // Beyond the range of long long, Python writes the digits itself.
        kept = py::str(owned).cast<std::string>();
    }
    return kept;
}

void TextViews::read(std::span<PyObject* const> items, std::size_t first, py::handle missing) {
    m_views.clear();
    m_encoded.clear();
    m_digits.clear();
    m_views.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = items[i];
        if (PyUnicode_Check(item)) {
            if (PyUnicode_IS_ASCII(item)) {
                m_views.emplace_back(static_cast<const char*>(PyUnicode_DATA(item)),
                                     static_cast<std::size_t>(PyUnicode_GET_LENGTH(item)));
                continue;
            }
            // The new bytes object replaces the item and goes through the bytes branch below.
            item = m_encoded.emplace_back(encoded(item)).ptr();
        }
        if (PyBytes_Check(item)) {
            m_views.emplace_back(PyBytes_AS_STRING(item),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(item)));
        } else if (item == Py_None || (missing && item == missing.ptr()) ||
                   (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)))) {
            m_views.emplace_back();
        } else if (isTruthValue(item)) {
            // Tested before the integers, since Python's bool is one: True would otherwise read as
            // "1".
            refuse(first + i, item, kTypes);
        } else if (PyFloat_Check(item) || PyIndex_Check(item)) {
            m_views.push_back(digits(item, first + i));
        } else {
            refuse(first + i, item, kTypes);
        }
    }
}
