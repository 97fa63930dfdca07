// The _korvel extension behind the korvel package.
#include <pybind11/pybind11.h>

#include "errors.hpp"
#include "file_binding.hpp"
#include "image_binding.hpp"
#include "rows_binding.hpp"

PYBIND11_MODULE(_korvel, module) {
  module.doc() = "The KorvelPallisk BMP toolkit: whitening, loading, saving and rescaling.";
  // Errors are registered first, so bmpErrorType is set before any later binding can raise
  // korvel.BmpError.
  korvel::python::RegisterErrors(module);
  korvel::python::RegisterImage(module);
  korvel::python::RegisterFileOperations(module);
  korvel::python::RegisterRows(module);
}
