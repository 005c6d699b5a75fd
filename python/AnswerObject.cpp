#include "AnswerObject.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace answer_object {
namespace {

// row: (verdict, names, values...), the fields but the number, with the names where the
// number stands. number: up to kMostDigits digits, as their count in the top four bits and
// their value below; or, marked by kHeld in the top four bits, a str held below them.
struct AnswerObject {
    PyObject_HEAD PyObject* row;
    std::uint64_t number;
};

// Small enough for Python's allocator to give 32 bytes an answer; a str held takes the top
// four bits of no user-space address.
static_assert(sizeof(AnswerObject) == 32 && sizeof(void*) == 8);

constexpr int kCountShift = 60;
constexpr std::uint64_t kHeld = 15;
constexpr std::size_t kMostDigits = 14;
constexpr std::uint64_t kBelowCount = (std::uint64_t{1} << kCountShift) - 1;

AnswerObject* as(PyObject* self) {
    return reinterpret_cast<AnswerObject*>(self);
}

PyObject* row(PyObject* self) {
    return as(self)->row;
}

PyObject* item(PyObject* row, Py_ssize_t i) {
    return PyTuple_GET_ITEM(row, i);
}

PyObject* names(PyObject* self) {
    return item(row(self), 1);
}

Py_ssize_t count(PyObject* self) {
    return PyTuple_GET_SIZE(row(self));
}

PyObject* heldNumber(PyObject* self) {
    return (as(self)->number >> kCountShift) == kHeld
               ? reinterpret_cast<PyObject*>(
                     static_cast<std::uintptr_t>(as(self)->number & kBelowCount))
               : nullptr;
}

// The number as a str, new.
PyObject* number(PyObject* self) {
    if (PyObject* held = heldNumber(self)) {
        return Py_NewRef(held);
    }
    const auto digits = static_cast<Py_ssize_t>(as(self)->number >> kCountShift);
    std::uint64_t value = as(self)->number & kBelowCount;
    PyObject* text = PyUnicode_New(digits, 127);
    if (text == nullptr) {
        return nullptr;
    }
    char* at = static_cast<char*>(PyUnicode_DATA(text)) + digits;
    for (Py_ssize_t i = 0; i < digits; ++i, value /= 10) {
        *--at = static_cast<char>('0' + value % 10);
    }
    return text;
}

// Field `i` of the answer, new.
PyObject* field(PyObject* self, Py_ssize_t i) {
    return i == 1 ? number(self) : Py_NewRef(item(row(self), i));
}

// The number packed, where it is digits enough; nullopt otherwise.
std::optional<std::uint64_t> packed(std::string_view digits) {
    if (digits.size() > kMostDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return std::uint64_t{digits.size()} << kCountShift | value;
}

std::uint64_t held(PyObject* number) {
    return kHeld << kCountShift |
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(number));
}

void dealloc(PyObject* self) {
    Py_XDECREF(heldNumber(self));
    Py_XDECREF(row(self));
    PyObject_Free(self);
}

PyObject* getattro(PyObject* self, PyObject* name) {
    PyObject* all = names(self);
    // Names written in code are interned, as these are: the same object, found without a
    // comparison of characters.
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        if (PyTuple_GET_ITEM(all, i) == name) {
            return field(self, i);
        }
    }
    if (PyUnicode_Check(name)) {
        for (Py_ssize_t i = 0; i < count(self); ++i) {
            if (PyUnicode_Compare(PyTuple_GET_ITEM(all, i), name) == 0) {
                return field(self, i);
            }
        }
    }
    return PyObject_GenericGetAttr(self, name);
}

int setattro(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_AttributeError, "an Answer cannot be changed");
    return -1;
}

// The fields as a tuple, new.
PyObject* values(PyObject* self) {
    PyObject* tuple = PyTuple_New(count(self));
    if (tuple == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        PyObject* value = field(self, i);
        if (value == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, i, value);
    }
    return tuple;
}

PyObject* asDict(PyObject* self, PyObject*) {
    PyObject* dict = PyDict_New();
    if (dict == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        PyObject* value = field(self, i);
        const int failed =
            value == nullptr || PyDict_SetItem(dict, PyTuple_GET_ITEM(names(self), i), value) < 0;
        Py_XDECREF(value);
        if (failed) {
            Py_DECREF(dict);
            return nullptr;
        }
    }
    return dict;
}

// Pickled as the names and the values, remade by sotoskop._answer (a Python function, which
// pickle names; it could not name the module's own).
PyObject* reduce(PyObject* self, PyObject*) {
    PyObject* module = PyImport_ImportModule("sotoskop");
    if (module == nullptr) {
        return nullptr;
    }
    PyObject* remake = PyObject_GetAttrString(module, "_answer");
    Py_DECREF(module);
    if (remake == nullptr) {
        return nullptr;
    }
    PyObject* v = values(self);
    if (v == nullptr) {
        Py_DECREF(remake);
        return nullptr;
    }
    return Py_BuildValue("(N(ON))", remake, names(self), v);
}

PyObject* dir(PyObject* self, PyObject*) {
    PyObject* list = PySequence_List(names(self));
    if (list == nullptr) {
        return nullptr;
    }
    for (const char* method :
         {"as_dict", "__class__", "__doc__", "__eq__", "__hash__", "__reduce__", "__repr__"}) {
        PyObject* name = PyUnicode_FromString(method);
        if (name == nullptr || PyList_Append(list, name) < 0) {
            Py_XDECREF(name);
            Py_DECREF(list);
            return nullptr;
        }
        Py_DECREF(name);
    }
    return list;
}

PyObject* repr(PyObject* self) {
    PyObject* parts = PyList_New(count(self));
    if (parts == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        PyObject* value = field(self, i);
        PyObject* part =
            value ? PyUnicode_FromFormat("%U=%R", PyTuple_GET_ITEM(names(self), i), value)
                  : nullptr;
        Py_XDECREF(value);
        if (part == nullptr) {
            Py_DECREF(parts);
            return nullptr;
        }
        PyList_SET_ITEM(parts, i, part);
    }
    PyObject* separator = PyUnicode_FromString(", ");
    PyObject* joined = separator ? PyUnicode_Join(separator, parts) : nullptr;
    Py_XDECREF(separator);
    Py_DECREF(parts);
    if (joined == nullptr) {
        return nullptr;
    }
    PyObject* text = PyUnicode_FromFormat("Answer(%U)", joined);
    Py_DECREF(joined);
    return text;
}

// Answers are equal when they name the same fields with the same values.
PyObject* key(PyObject* self) {
    PyObject* v = values(self);
    return v ? Py_BuildValue("(ON)", names(self), v) : nullptr;
}

PyObject* richcompare(PyObject* self, PyObject* other, int op) {
    if (Py_TYPE(other) != Py_TYPE(self) || (op != Py_EQ && op != Py_NE)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    PyObject* a = key(self);
    PyObject* b = a ? key(other) : nullptr;
    PyObject* result = b ? PyObject_RichCompare(a, b, op) : nullptr;
    Py_XDECREF(a);
    Py_XDECREF(b);
    return result;
}

Py_hash_t hash(PyObject* self) {
    PyObject* k = key(self);
    if (k == nullptr) {
        return -1;
    }
    const Py_hash_t h = PyObject_Hash(k);
    Py_DECREF(k);
    return h;
}

PyMethodDef methods[] = {
    {"as_dict", asDict, METH_NOARGS,
     "The answer as a dict: field names to values, in the order of the columns."},
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {"__dir__", dir, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const char kDoc[] =
    "One answer, immutable. Its attributes are its fields, named as the columns of CSV and "
    "JSON lines name them: verdict ('Found', 'NotFound', 'NoNumber' or 'Credits'), number "
    "(ten digits, or '' where the text holds none), then the source's columns (operator, "
    "region, ...). A field without a value is ''.";

// Static, not made on the heap: an answer then holds no reference to its type, which a
// batch of millions would count up and down for each.
PyTypeObject answerType = {PyVarObject_HEAD_INIT(nullptr, 0)};

}  // namespace

PyTypeObject* makeType() {
    answerType.tp_name = "sotoskop.Answer";
    answerType.tp_basicsize = static_cast<Py_ssize_t>(sizeof(AnswerObject));
    answerType.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION;
    answerType.tp_dealloc = dealloc;
    answerType.tp_getattro = getattro;
    answerType.tp_setattro = setattro;
    answerType.tp_repr = repr;
    answerType.tp_richcompare = richcompare;
    answerType.tp_hash = hash;
    answerType.tp_methods = methods;
    answerType.tp_doc = kDoc;
    return PyType_Ready(&answerType) < 0 ? nullptr : &answerType;
}

PyObject* makeRow(PyObject* names, PyObject* verdict, PyObject* const* values) {
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    PyObject* row = PyTuple_New(n);
    if (row == nullptr) {
        return nullptr;
    }
    PyTuple_SET_ITEM(row, 0, Py_NewRef(verdict));
    PyTuple_SET_ITEM(row, 1, Py_NewRef(names));
    for (Py_ssize_t i = 2; i < n; ++i) {
        PyTuple_SET_ITEM(row, i, Py_NewRef(values[i - 2]));
    }
    PyObject_GC_UnTrack(row);
    return row;
}

PyObject* make(PyTypeObject* type, PyObject* row, std::string_view digits, PyObject* number) {
    std::optional<std::uint64_t> inside;
    if (number == nullptr) {
        inside = packed(digits);
    } else if (PyUnicode_IS_ASCII(number)) {
        inside = packed(std::string_view(static_cast<const char*>(PyUnicode_DATA(number)),
                                         static_cast<std::size_t>(PyUnicode_GET_LENGTH(number))));
    }
    if (!inside) {
        if (number != nullptr) {
            Py_INCREF(number);
        } else {
            number = PyUnicode_DecodeUTF8(digits.data(), static_cast<Py_ssize_t>(digits.size()),
                                          "surrogateescape");
            if (number == nullptr) {
                return nullptr;
            }
        }
        inside = held(number);
    }
    AnswerObject* self = PyObject_New(AnswerObject, type);
    if (self == nullptr) {
        if ((*inside >> kCountShift) == kHeld) {
            Py_DECREF(number);
        }
        return nullptr;
    }
    self->row = Py_NewRef(row);
    self->number = *inside;
    return reinterpret_cast<PyObject*>(self);
}

}  // namespace answer_object
