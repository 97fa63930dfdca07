// korvel.Image, korvel.load and the NumPy conversions.
#pragma once

#include <pybind11/pybind11.h>

namespace korvel::python {

void RegisterImage(pybind11::module_& module);

}  // namespace korvel::python
