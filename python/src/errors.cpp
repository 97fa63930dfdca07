/*
 * Turns Python path arguments into the byte strings the toolkit opens, and the toolkit's load and
 * save answers into Python exceptions. RegisterErrors must run before RaiseBmpError, because it
 * fills the shared bmpErrorType that RaiseBmpError instantiates. Each Raise function builds the
 * exception object itself, sets it as the pending Python error and throws pybind11's
 * error_already_set. That pending error then reaches the Python caller unchanged when the C++
 * exception leaves the binding.
 */
#include "errors.hpp"

#include <cerrno>
#include <cstring>

#include "korvel/image/limits.hpp"
#include "korvel/ops/describe.hpp"

namespace py = pybind11;

namespace korvel::python {
namespace {

// The C++ side of korvel.BmpError: nothing throws it, the module raises the Python class.
struct BmpErrorTag {};

// Owned by the module object; kept alive for the interpreter's life by the module's attribute.
PyObject* bmpErrorType = nullptr;

// Paths travel as os.fsencode bytes, and os.fsdecode turns them back into str, so messages and
// .filename show the name as a string rather than as bytes.
py::object FileName(const std::string& path) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

}  // namespace

void RegisterErrors(py::module_& module) {
  // The object is static so the exception type outlives this call. The raw pointer saved below
  // stays usable because the module holds the type as its BmpError attribute. Deriving from
  // ValueError lets callers catch it as one.
  static py::exception<BmpErrorTag> bmpError(module, "BmpError", PyExc_ValueError);
  bmpError.doc() =
      "A file the toolkit refuses to read (not a BMP file, unsupported depth or compression, "
      "too many pixels...).\n\n.reason is the toolkit's phrase and .filename the file.";
  bmpError.attr("__module__") = "korvel";
  bmpErrorType = bmpError.ptr();
}

std::string PathArgument(const py::handle& path) {
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

ReadOptions ReadOptionsFrom(bool strict, const std::optional<std::int64_t>& maxPixels) {
  ReadOptions options;
  options.formats = strict ? Formats::kStrict : Formats::kWide;
  if (maxPixels) {
    // For example, 0 or kMaxPixels + 1 throws here, while None skips the check and leaves the
    // limit already in ReadOptions.
    if (*maxPixels < 1 || *maxPixels > kMaxPixels) {
      throw py::value_error("max_pixels must be from 1 to " + std::to_string(kMaxPixels));
    }
    options.maxPixels = *maxPixels;
  }
  return options;
}

void RaiseLoadFailure(const LoadResult& result, const std::string& path) {
  // RaiseOsError and RaiseBmpError never return, so no case runs on into the next.
  switch (result.status) {
    case LoadStatus::kCannotOpen:
    case LoadStatus::kReadFailed:
      RaiseOsError(result.error, "", path);
    case LoadStatus::kOutOfMemory:
      throw std::bad_alloc();
    default:
      RaiseBmpError(Describe(result.status), path);
  }
}

void RaiseBmpError(const std::string& reason, const std::string& path) {
  py::object name = FileName(path);
  py::object error =
      py::reinterpret_borrow<py::object>(bmpErrorType)(py::str("{}: {}").format(name, reason));
  error.attr("reason") = reason;
  error.attr("filename") = name;
  PyErr_SetObject(bmpErrorType, error.ptr());
  throw py::error_already_set();
}

void RaiseOsError(int error, const std::string& text, const std::string& path) {
  // With errno 0, OSError would choose no subclass and find no system text, so EIO is used
  // instead.
  const int code = error != 0 ? error : EIO;
  // OSError(errno, text, filename) answers the subclass of errno, as open() raises it.
  py::object exception = py::reinterpret_borrow<py::object>(PyExc_OSError)(
      code, text.empty() ? std::string(std::strerror(code)) : text, FileName(path));
  // The instance's own type is raised, so the subclass the OSError constructor chose
  // (FileNotFoundError for ENOENT) reaches Python.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

}  // namespace korvel::python
