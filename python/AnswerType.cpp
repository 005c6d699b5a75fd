#include "AnswerType.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace py = pybind11;

namespace {

// `row`: the names, then the fields, the number's slot unused; shared by the answers of one
// call from the same row with the same verdict. `number`: the number's characters as UTF-8,
// with any surrogate as it is (surrogatepass), ob_size of them.
struct AnswerObject {
    PyObject_VAR_HEAD py::tuple row;
    char number[1];
};

const AnswerObject& answerOf(PyObject* self) {
    return *reinterpret_cast<const AnswerObject*>(self);
}

// `self`, an object of `type`, as a method is given it: TypeError otherwise.
const AnswerObject& answerOf(py::handle self, py::handle type) {
    if (!self.get_type().is(type)) {
        throw py::type_error("not an Answer");
    }
    return answerOf(self.ptr());
}

py::handle item(const py::tuple& tuple, std::size_t i) {
    return PyTuple_GET_ITEM(tuple.ptr(), static_cast<Py_ssize_t>(i));
}

py::handle namesOf(const AnswerObject& answer) {
    return item(answer.row, 0);
}

std::size_t widthOf(const AnswerObject& answer) {
    return answer.row.size() - 1;
}

py::str numberOf(const AnswerObject& answer) {
    PyObject* text = PyUnicode_DecodeUTF8(answer.number, Py_SIZE(&answer), "surrogatepass");
    if (text == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(text);
}

py::object field(const AnswerObject& answer, std::size_t i) {
    return i == 1 ? numberOf(answer) : py::reinterpret_borrow<py::object>(item(answer.row, i + 1));
}

py::tuple values(const AnswerObject& answer) {
    py::tuple values(widthOf(answer));
    for (std::size_t i = 0; i < widthOf(answer); ++i) {
        values[i] = field(answer, i);
    }
    return values;
}

// What answers are equal and hashed by: the names and the values.
py::tuple key(const AnswerObject& answer) {
    return py::make_tuple(namesOf(answer), values(answer));
}

void dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<AnswerObject*>(self)->row.~tuple();
    type->tp_free(self);
    // As every object of a type made at run time holds its type.
    Py_DECREF(type);
}

// Where the name is a field's, the field; else what the type has (the methods). Without an
// exception on the way: the lookup of a field is the one made most often.
PyObject* fieldOrAttribute(PyObject* self, PyObject* name) {
    const AnswerObject& answer = answerOf(self);
    const py::handle names = namesOf(answer);
    const auto count = static_cast<std::size_t>(PyTuple_GET_SIZE(names.ptr()));
    // The names are interned, as names written in code are: mostly found without a comparison
    // of characters.
    std::size_t found = count;
    for (std::size_t i = 0; i < count && found == count; ++i) {
        if (PyTuple_GET_ITEM(names.ptr(), i) == name) {
            found = i;
        }
    }
    for (std::size_t i = 0; i < count && found == count && PyUnicode_Check(name); ++i) {
        if (PyUnicode_Compare(PyTuple_GET_ITEM(names.ptr(), i), name) == 0) {
            found = i;
        }
    }
    if (found == count) {
        return PyObject_GenericGetAttr(self, name);
    }
    if (found == 1) {
        return PyUnicode_DecodeUTF8(answer.number, Py_SIZE(&answer), "surrogatepass");
    }
    return py::reinterpret_borrow<py::object>(item(answer.row, found + 1)).release().ptr();
}

int setattro(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_AttributeError, "an Answer cannot be changed");
    return -1;
}

const char kDoc[] =
    "One answer, immutable. Its attributes are its fields, named as the columns of CSV and "
    "JSON lines name them: verdict ('Found', 'NotFound', 'NoNumber' or 'Credits'), number "
    "(ten digits, or '' where the text holds none), then the source's columns (operator, "
    "region, ...). A field without a value is ''.";

// Every field an answer can have, for help(): each answer finds its own fields before the
// type's attributes, so these are met only for a field its source has not, which it lacks.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"verdict", "'Found', 'NotFound', 'NoNumber' or 'Credits'."},
    {"number", "The ten digits of the number read, or '' where the text holds none."},
    {"operator", "The operator as its row writes it."},
    {"region", "The region of the number's block, as its row writes it."},
    {"date", "Built-in directory: the date the block was registered, DD.MM.YYYY."},
    {"site", "Built-in directory: the link to the operator's site."},
    {"sms", "Built-in directory: the link to the operator's SMS page."},
    {"logo", "Built-in directory: the number of the operator's logo."},
    {"territory", "Registry: the territory column of the block's row."},
    {"tax_number", "Registry: the operator's tax number (INN)."},
    {"kind",
     "Registry: 'mobile', 'geographic', 'freephone' or 'non-geographic', from the "
     "number's code alone."},
    {"timezone",
     "Registry: the IANA time zone of the block's region, '' where it keeps "
     "several."},
    {"operator_name",
     "The operator's one name, to group by: in a registry, of the spellings "
     "that rows of its tax number give, the one on the most numbers; in the "
     "built-in directory, the operator as written."},
};

py::dict asDict(const AnswerObject& answer) {
    const py::handle names = namesOf(answer);
    py::dict dict;
    for (std::size_t i = 0; i < widthOf(answer); ++i) {
        dict[py::handle(PyTuple_GET_ITEM(names.ptr(), i))] = field(answer, i);
    }
    return dict;
}

py::str repr(const AnswerObject& answer) {
    const py::handle names = namesOf(answer);
    py::list parts;
    for (std::size_t i = 0; i < widthOf(answer); ++i) {
        parts.append(py::str("{}={!r}").format(py::handle(PyTuple_GET_ITEM(names.ptr(), i)),
                                               field(answer, i)));
    }
    return py::str("Answer({})").format(py::str(", ").attr("join")(parts));
}

// Pickled as the names and the values, remade by sotoskop._answer (a Python function, which
// pickle names; it could not name the module's own).
py::tuple reduce(const AnswerObject& answer) {
    return py::make_tuple(py::module_::import("sotoskop").attr("_answer"),
                          py::make_tuple(namesOf(answer), values(answer)));
}

py::list dir(const AnswerObject& answer) {
    py::list names(py::reinterpret_borrow<py::object>(namesOf(answer)));
    for (const char* name :
         {"as_dict", "__class__", "__doc__", "__eq__", "__hash__", "__reduce__", "__repr__"}) {
        names.append(name);
    }
    return names;
}

py::str interned(py::handle name) {
    PyObject* text = py::reinterpret_borrow<py::object>(name).release().ptr();
    PyUnicode_InternInPlace(&text);
    return py::reinterpret_steal<py::str>(text);
}

}  // namespace

AnswerType::AnswerType(const py::module_& module) : m_type(module.attr("Answer")) {}

py::object AnswerType::make(py::tuple row, std::string_view number) const {
    auto* answer = PyObject_NewVar(AnswerObject, reinterpret_cast<PyTypeObject*>(m_type.ptr()),
                                   static_cast<Py_ssize_t>(number.size()));
    if (answer == nullptr) {
        throw py::error_already_set();
    }
    new (&answer->row) py::tuple(std::move(row));
    std::copy(number.begin(), number.end(), answer->number);
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(answer));
}

py::object AnswerType::remade(const py::tuple& names, const py::tuple& values) const {
    if (names.size() != values.size() || names.size() < 2) {
        throw py::value_error("an answer has as many values as names, at least two");
    }
    py::tuple row(names.size() + 1);
    // Names as the module's own are: str, interned, so that fields are found by identity.
    py::tuple kept(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!PyUnicode_CheckExact(item(names, i).ptr()) ||
            !PyUnicode_CheckExact(item(values, i).ptr())) {
            throw py::type_error("an answer's names and values are str");
        }
        kept[i] = interned(item(names, i));
        row[i + 1] = item(values, i);
    }
    row[0] = kept;
    PyObject* number = PyUnicode_AsEncodedString(item(values, 1).ptr(), "utf-8", "surrogatepass");
    if (number == nullptr) {
        throw py::error_already_set();
    }
    const auto bytes = py::reinterpret_steal<py::bytes>(number);
    return make(std::move(row), std::string_view(bytes));
}

void AnswerType::bind(py::module_& module) {
    PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
        {Py_tp_getattro, reinterpret_cast<void*>(fieldOrAttribute)},
        {Py_tp_setattro, reinterpret_cast<void*>(setattro)},
        {Py_tp_doc, const_cast<char*>(kDoc)},
        {0, nullptr},
    };
    PyType_Spec shape = {"sotoskop.Answer", static_cast<int>(offsetof(AnswerObject, number)), 1,
                         Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    PyObject* made = PyType_FromSpec(&shape);
    if (made == nullptr) {
        throw py::error_already_set();
    }
    const AnswerType type(py::reinterpret_steal<py::object>(made));
    const py::object cls = type.m_type;
    // The methods, bound as a bound class's are, each given its answer.
    const auto method = [&cls](const char* name, auto function, const char* doc = nullptr) {
        cls.attr(name) = py::cpp_function(
            [cls, function](py::handle self) { return function(answerOf(self, cls)); },
            py::name(name), py::is_method(cls), py::doc(doc));
    };
    method("as_dict", asDict,
           "The answer as a dict: field names to values, in the order of the columns.");
    method("__repr__", repr);
    method("__hash__", [](const AnswerObject& answer) { return py::hash(key(answer)); });
    method("__reduce__", reduce);
    method("__dir__", dir);
    // Answers are equal when they name the same fields with the same values.
    cls.attr("__eq__") = py::cpp_function(
        [cls](py::handle self, py::handle other) -> py::object {
            if (!other.get_type().is(cls)) {
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            }
            return py::bool_(key(answerOf(self, cls)).equal(key(answerOf(other, cls))));
        },
        py::name("__eq__"), py::is_method(cls), py::is_operator());
    const py::object property = py::module_::import("builtins").attr("property");
    for (const auto& [name, doc] : kFields) {
        const py::cpp_function lacking(
            [field = std::string(name)](py::handle) -> py::object {
                throw py::attribute_error("this answer's source has no field " + field);
            },
            py::name(name));
        cls.attr(name) = property(lacking, py::none(), py::none(), doc);
    }
    module.attr("Answer") = cls;
    module.def(
        "_answer",
        [type](const py::tuple& names, const py::tuple& values) {
            return type.remade(names, values);
        },
        "Remakes a pickled Answer.");
}
