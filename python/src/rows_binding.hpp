// korvel.rows: a picture's rows one at a time, in a few rows of memory.
#pragma once

#include <pybind11/pybind11.h>

namespace korvel::python {

void RegisterRows(pybind11::module_& module);

}  // namespace korvel::python
