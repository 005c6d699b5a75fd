// The extension module sotoskop._sotoskop: the answer sources (the built-in directory, registry
// files) for Python. What Python imports is the package around it, python/sotoskop.
#include <pybind11/pybind11.h>

#include <string>

#include "AnswerType.h"
#include "DirectorySource.h"
#include "RegistrySource.h"
#include "Source.h"

namespace py = pybind11;

namespace {

// A new exception class, `base`'s or Exception's, kept as the module's attribute `name`.
void addException(py::module_& module, const char* name, const char* doc, PyObject* base) {
    PyObject* type =
        PyErr_NewExceptionWithDoc((std::string("sotoskop.") + name).c_str(), doc, base, nullptr);
    if (type == nullptr) {
        throw py::error_already_set();
    }
    module.attr(name) = py::reinterpret_steal<py::object>(type);
}

}  // namespace

PYBIND11_MODULE(_sotoskop, m) {
    m.doc() = "The answer sources of sotoskop, in C++; import sotoskop instead.";
    addException(m, "RegistryError",
                 "A registry file that cannot be used: missing, unreadable, not text, or without "
                 "a single row. The message names the file and says why.",
                 nullptr);
    addException(m, "RegistryWarning",
                 "A row of a registry file that was skipped, or read in the other encoding than "
                 "the rest of its file: 'FILE:LINE: reason'.",
                 PyExc_UserWarning);
    AnswerType::bind(m);
    Source::bind(m);
    DirectorySource::bind(m);
    RegistrySource::bind(m);
}
