// Whole-file operations: korvel.pallisk, korvel.whiten and korvel.inspect.
#pragma once

#include <pybind11/pybind11.h>

namespace korvel::python {

void RegisterFileOperations(pybind11::module_& module);

}  // namespace korvel::python
