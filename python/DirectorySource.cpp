/*
 * Hands Python the built-in directory as a Source. The first construction builds the tables in a
 * function-local static; later ones, unpickled objects included, refer to those same tables, so a
 * pickle carries nothing but an empty tuple.
 */
#include "DirectorySource.h"

#include <memory>
#include <string>

#include "BuiltinLists.h"
#include "DirectoryAnswers.h"

namespace py = pybind11;

namespace {

std::shared_ptr<const DirectoryAnswers> builtinDirectory() {
    // Initialised on the first call only; C++ makes other threads that arrive meanwhile wait until
    // it is done.
    static const std::shared_ptr<const DirectoryAnswers> answers =
        std::make_shared<const DirectoryAnswers>(
            directory::Tables::loaded(directory::builtinLists()));
    return answers;
}

}  // namespace

DirectorySource::DirectorySource() : Source(builtinDirectory()) {}

void DirectorySource::bind(py::module_& module) {
    py::class_<DirectorySource, Source>(module, "Directory",
                                        "The built-in directory of 2010: the 9xx mobile blocks "
                                        "with their operators, regions and dates.")
        .def(py::init<>())
        .def(py::pickle([](const DirectorySource&) { return py::tuple(); },
                        [](const py::tuple&) { return std::make_unique<DirectorySource>(); }))
        .def("__repr__", [](const DirectorySource& source) {
            return "<sotoskop.Directory: " + std::to_string(source.rows()) + " rows>";
        });
}
