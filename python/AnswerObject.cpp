#include "AnswerObject.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace answer_object {
namespace {

// The rows of one call's answers: for each, its fields but the number, `width` slots of
// which the second, where the number stands, is empty. Every answer of the call refers to it:
// a row answers many texts, and a registry's rows are many, so a row is a few slots here
// rather than an object of its own.
struct Table {
    PyObject* names = nullptr;
    std::size_t width = 0;
    std::size_t rows = 0;
    // The rows' slots in blocks that never move, so a table that grows copies nothing and
    // takes no more memory from the system than it nearly fills: 1, 2, 4 ... rows, then
    // kRowsInBlock rows a block. An answer remade alone has a table of one row.
    std::vector<std::unique_ptr<PyObject*[]>> blocks;
    // The numbers that are not digits enough to be packed, with their rows.
    std::vector<std::pair<std::uint32_t, PyObject*>> odd;

    static constexpr std::size_t kRowsInBlock = 1024;
    static constexpr std::size_t kGrowingBlocks = 10;  // 1 + 2 + ... + 512 = kRowsInBlock - 1

    static std::size_t firstRow(std::size_t block) {
        return block < kGrowingBlocks ? (std::size_t{1} << block) - 1
                                      : (block - kGrowingBlocks + 1) * kRowsInBlock - 1;
    }
    static std::size_t blockOf(std::size_t row) {
        return row + 1 < kRowsInBlock ? static_cast<std::size_t>(std::bit_width(row + 1)) - 1
                                      : kGrowingBlocks + (row + 1 - kRowsInBlock) / kRowsInBlock;
    }

    PyObject** slots(std::size_t row) const {
        const std::size_t block = blockOf(row);
        return blocks[block].get() + (row - firstRow(block)) * width;
    }

    // Room for one more row.
    void grow() {
        if (rows == firstRow(blocks.size())) {
            const std::size_t size = firstRow(blocks.size() + 1) - rows;
            blocks.push_back(std::make_unique<PyObject*[]>(size * width));
        }
    }

    ~Table() {
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t i = 0; i < width; ++i) {
                Py_XDECREF(slots(row)[i]);
            }
        }
        for (const auto& [row, number] : odd) {
            Py_DECREF(number);
        }
        Py_XDECREF(names);
    }
};

struct TableObject {
    PyObject_HEAD Table* table;
};

// number: bit 63 clear, the row's index above kRowShift, the count of the number's digits
// above kCountShift and their value below; bit 63 set, the place in Table::odd below.
struct AnswerObject {
    PyObject_HEAD PyObject* table;
    std::uint64_t number;
};

// Small enough for Python's allocator to give 32 bytes an answer.
static_assert(sizeof(AnswerObject) == 32);

constexpr std::uint64_t kOdd = std::uint64_t{1} << 63;
constexpr int kCountShift = 34;
constexpr int kRowShift = 38;
constexpr std::size_t kMostDigits = 10;
constexpr std::uint64_t kMostRows = std::uint64_t{1} << (63 - kRowShift);
constexpr std::uint64_t kValueMask = (std::uint64_t{1} << kCountShift) - 1;
static_assert(9'999'999'999 <= kValueMask);

PyTypeObject tableType = {PyVarObject_HEAD_INIT(nullptr, 0)};

Table& tableOf(PyObject* table) {
    return *reinterpret_cast<TableObject*>(table)->table;
}

void tableDealloc(PyObject* self) {
    delete reinterpret_cast<TableObject*>(self)->table;
    PyObject_Free(self);
}

AnswerObject* as(PyObject* self) {
    return reinterpret_cast<AnswerObject*>(self);
}

Table& table(PyObject* self) {
    return tableOf(as(self)->table);
}

std::uint32_t row(PyObject* self) {
    const std::uint64_t n = as(self)->number;
    return static_cast<std::uint32_t>((n & kOdd) != 0 ? table(self).odd[n & ~kOdd].first
                                                      : n >> kRowShift);
}

PyObject* names(PyObject* self) {
    return table(self).names;
}

Py_ssize_t count(PyObject* self) {
    return static_cast<Py_ssize_t>(table(self).width);
}

// The number as a str, new.
PyObject* number(PyObject* self) {
    const std::uint64_t n = as(self)->number;
    if ((n & kOdd) != 0) {
        return Py_NewRef(table(self).odd[n & ~kOdd].second);
    }
    const auto digits = static_cast<Py_ssize_t>((n >> kCountShift) & 15);
    std::uint64_t value = n & kValueMask;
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
    return i == 1 ? number(self)
                  : Py_NewRef(table(self).slots(row(self))[static_cast<std::size_t>(i)]);
}

// The number packed with its row, where it is digits enough; nullopt otherwise.
std::optional<std::uint64_t> packed(std::uint32_t row, std::string_view digits) {
    if (digits.size() > kMostDigits || row >= kMostRows) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return std::uint64_t{row} << kRowShift | std::uint64_t{digits.size()} << kCountShift | value;
}

void dealloc(PyObject* self) {
    Py_DECREF(as(self)->table);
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
    tableType.tp_name = "sotoskop._AnswerTable";
    tableType.tp_basicsize = static_cast<Py_ssize_t>(sizeof(TableObject));
    tableType.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION;
    tableType.tp_dealloc = tableDealloc;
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
    return PyType_Ready(&tableType) < 0 || PyType_Ready(&answerType) < 0 ? nullptr : &answerType;
}

PyObject* makeTable(PyObject* names) {
    TableObject* self = PyObject_New(TableObject, &tableType);
    if (self == nullptr) {
        return nullptr;
    }
    self->table = new (std::nothrow) Table;
    if (self->table == nullptr) {
        PyObject_Free(self);
        return PyErr_NoMemory();
    }
    self->table->names = Py_NewRef(names);
    self->table->width = static_cast<std::size_t>(PyTuple_GET_SIZE(names));
    return reinterpret_cast<PyObject*>(self);
}

std::uint32_t addRow(PyObject* table, PyObject* verdict, PyObject* const* values) {
    Table& t = tableOf(table);
    t.grow();
    const auto row = static_cast<std::uint32_t>(t.rows++);
    PyObject** slots = t.slots(row);
    slots[0] = Py_NewRef(verdict);
    for (std::size_t i = 2; i < t.width; ++i) {
        slots[i] = Py_NewRef(values[i - 2]);
    }
    return row;
}

PyObject* make(PyTypeObject* type, PyObject* table, std::uint32_t row, std::string_view digits,
               PyObject* number) {
    std::optional<std::uint64_t> inside;
    if (number == nullptr) {
        inside = packed(row, digits);
    } else if (PyUnicode_IS_ASCII(number)) {
        inside =
            packed(row, std::string_view(static_cast<const char*>(PyUnicode_DATA(number)),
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
        Table& t = tableOf(table);
        inside = kOdd | t.odd.size();
        t.odd.emplace_back(row, number);
    }
    AnswerObject* self = PyObject_New(AnswerObject, type);
    if (self == nullptr) {
        return nullptr;
    }
    self->table = Py_NewRef(table);
    self->number = *inside;
    return reinterpret_cast<PyObject*>(self);
}

}  // namespace answer_object
