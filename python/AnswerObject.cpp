#include "AnswerObject.h"

#include <cstring>
#include <initializer_list>

namespace answer_object {
namespace {

struct AnswerObject {
    PyObject_VAR_HEAD PyObject* names;
    // Followed by ob_size fields.
};

PyObject** fields(PyObject* self) {
    return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(self) + sizeof(AnswerObject));
}

AnswerObject* as(PyObject* self) {
    return reinterpret_cast<AnswerObject*>(self);
}

Py_ssize_t count(PyObject* self) {
    return Py_SIZE(self);
}

void dealloc(PyObject* self) {
    PyObject** f = fields(self);
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        Py_XDECREF(f[i]);
    }
    Py_XDECREF(as(self)->names);
    PyObject_Free(self);
}

PyObject* getattro(PyObject* self, PyObject* name) {
    PyObject* names = as(self)->names;
    // Names written in code are interned, as these are: the same object, found without a
    // comparison of characters.
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        if (PyTuple_GET_ITEM(names, i) == name) {
            return Py_NewRef(fields(self)[i]);
        }
    }
    if (PyUnicode_Check(name)) {
        for (Py_ssize_t i = 0; i < count(self); ++i) {
            if (PyUnicode_Compare(PyTuple_GET_ITEM(names, i), name) == 0) {
                return Py_NewRef(fields(self)[i]);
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
        PyTuple_SET_ITEM(tuple, i, Py_NewRef(fields(self)[i]));
    }
    return tuple;
}

PyObject* asDict(PyObject* self, PyObject*) {
    PyObject* dict = PyDict_New();
    if (dict == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count(self); ++i) {
        if (PyDict_SetItem(dict, PyTuple_GET_ITEM(as(self)->names, i), fields(self)[i]) < 0) {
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
    return Py_BuildValue("(N(ON))", remake, as(self)->names, v);
}

PyObject* dir(PyObject* self, PyObject*) {
    PyObject* list = PySequence_List(as(self)->names);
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
        PyObject* part =
            PyUnicode_FromFormat("%U=%R", PyTuple_GET_ITEM(as(self)->names, i), fields(self)[i]);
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
    return v ? Py_BuildValue("(ON)", as(self)->names, v) : nullptr;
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
    answerType.tp_itemsize = static_cast<Py_ssize_t>(sizeof(PyObject*));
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

PyObject* make(PyTypeObject* type, PyObject* names, PyObject* const* values) {
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    PyObject* self = reinterpret_cast<PyObject*>(PyObject_NewVar(AnswerObject, type, n));
    if (self == nullptr) {
        for (Py_ssize_t i = 0; i < n; ++i) {
            Py_DECREF(values[i]);
        }
        return nullptr;
    }
    as(self)->names = Py_NewRef(names);
    std::memcpy(fields(self), values, static_cast<std::size_t>(n) * sizeof(PyObject*));
    return self;
}

}  // namespace answer_object
