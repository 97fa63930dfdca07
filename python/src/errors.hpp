// How the module turns the toolkit's answers into Python: paths in, exceptions out.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"

namespace korvel::python {

// Registers korvel.BmpError (a ValueError) on the module.
void RegisterErrors(pybind11::module_& module);

// A str, bytes or os.PathLike as the bytes the system names the file by (os.fsencode).
std::string PathArgument(const pybind11::handle& path);

// strict and max_pixels as the reader's options; max_pixels None is the library's own limit,
// and a limit below 1 or above it is a ValueError.
ReadOptions ReadOptionsFrom(bool strict, const std::optional<std::int64_t>& maxPixels);

// Raise what a failed read of `path` is in Python: OSError for the system's failures (open, read),
// MemoryError, or korvel.BmpError with the toolkit's reason for a file it refuses.
[[noreturn]] void RaiseLoadFailure(const LoadResult& result, const std::string& path);

// Raise korvel.BmpError(reason) with .reason and .filename; never return.
[[noreturn]] void RaiseBmpError(const std::string& reason, const std::string& path);
// Raise the OSError subclass of errno (FileNotFoundError for ENOENT...) with .filename; its text
// is `text`, or the system's for errno when `text` is empty. No errno (0) raises EIO.
[[noreturn]] void RaiseOsError(int error, const std::string& text, const std::string& path);

}  // namespace korvel::python
