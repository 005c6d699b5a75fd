#pragma once

#include <pybind11/pybind11.h>

#include "Source.h"

// sotoskop.Directory: the built-in directory of 2010, loaded once for the process, whose
// read-only tables every Directory shares.
class DirectorySource : public Source {
  public:
    DirectorySource();

    // The class sotoskop.Directory, added to `module` after Source.
    static void bind(pybind11::module_& module);
};
