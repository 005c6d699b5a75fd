#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <vector>

#include "RegistryAnswers.h"
#include "RegistryFiles.h"
#include "Source.h"

// sotoskop.Registry: the regulator's registry files, read once. It keeps the files' bytes as
// they were read, so that pickled it loads the same rows wherever it is unpickled.
class RegistrySource : public Source {
  public:
    // Reads the files: each row skipped becomes a RegistryWarning, a file that cannot be used
    // a RegistryError.
    static std::unique_ptr<RegistrySource> load(pybind11::handle paths);
    // The files of the set in use in a folder that --update keeps.
    static std::unique_ptr<RegistrySource> fromDir(pybind11::handle dir);

    // The class sotoskop.Registry, added to `module` after Source and the exceptions.
    static void bind(pybind11::module_& module);

  private:
    // A source of what was loaded, or a RegistryError with the loading's "FILE: reason".
    static std::unique_ptr<RegistrySource> made(Result<LoadedRegistry> loaded,
                                                std::vector<registry::FileContents> contents);
    static std::unique_ptr<RegistrySource> fromState(const pybind11::tuple& state);

    RegistrySource(LoadedRegistry loaded, std::vector<registry::FileContents> contents);

    // The files as they were read, for pickling: their names, when they were written and
    // their bytes.
    pybind11::tuple state() const;
    pybind11::list files() const;

    std::vector<registry::LoadedFile> m_files;
    std::vector<registry::FileContents> m_contents;
};
