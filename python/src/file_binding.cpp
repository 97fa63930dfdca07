/*
 * Binds three whole-file operations. pallisk hands UTF-16 paths to the library's exported C
 * function, whiten runs a WhiteningJob into an atomically replaced target, and inspect reads the
 * two raw headers. Each entry point converts paths and options while holding the GIL, releases the
 * GIL for all file work, and takes it back only to build results or raise. whiten gathers its
 * outcome as plain data in a WhitenFailure, so no Python object is touched without the GIL. Source
 * failures go through RaiseLoadFailure, and target failures go through RaiseOsError with an errno
 * chosen by ReplaceErrno.
 */
#include "file_binding.hpp"

#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "errors.hpp"
#include "korvel/bmp/header_inspection.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/whitening_job.hpp"
#include "korvel/pallisk.h"
#include "platform/atomic_replace.hpp"

namespace py = pybind11;

namespace korvel::python {
namespace {

std::int32_t CallPallisk(const py::object& source, const py::object& target,
                         std::int32_t threshold) {
  // The exported function takes UTF-16 paths, as its other callers give them.
  const auto utf16 = [](const py::object& path) {
    const py::object text = py::module_::import("os").attr("fsdecode")(path);
    // Decoding and then encoding with surrogatepass keeps the lone surrogates of undecodable names
    // instead of raising. Little-endian fixes the byte order that the loop below reads.
    const std::string bytes = text.attr("encode")("utf-16-le", "surrogatepass").cast<std::string>();
    std::u16string converted;
    // Each pair of bytes, low byte first, becomes one UTF-16 unit; for example, bytes 0x41 0x00
    // give u'A'. The bound at + 1 < size stops before any unpaired last byte.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
      converted.push_back(char16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8)));
    }
    return converted;
  };
  const std::u16string sourcePath = utf16(source);
  const std::u16string targetPath = utf16(target);
  // Both conversions call into Python, so they finish before the GIL is released. The u16strings
  // live until Pallisk returns.
  py::gil_scoped_release release;
  return Pallisk(sourcePath.c_str(), targetPath.c_str(), threshold);
}

// The errno that tells a failed replacement: the system's, else the writer's, else the one
// that names the problem.
int ReplaceErrno(const platform::ReplaceResult& result, int writeError) {
  using platform::ReplaceProblem;
  // The order goes from most to least precise. For example, a dangling link with no errno from the
  // system or the writer gives ENOENT, so Python raises FileNotFoundError.
  if (result.error != 0) return result.error;
  if (writeError != 0) return writeError;
  switch (result.problem) {
    case ReplaceProblem::kDanglingLink:
      return ENOENT;
    case ReplaceProblem::kLinkLoop:
      return ELOOP;
    case ReplaceProblem::kDirectory:
      return EISDIR;
    case ReplaceProblem::kInterrupted:
      return EINTR;
    default:
      return EIO;
  }
}

// Why a whitening failed, found without the GIL and raised with it: the source's failure, else
// the target's.
struct WhitenFailure {
  // A loaded status here means the source was read, and the two target fields describe the
  // failure.
  LoadResult source;
  int targetError = 0;
  std::string targetReason;
};

std::optional<WhitenFailure> WhitenWithoutGil(const std::string& source, const std::string& target,
                                              std::int32_t threshold, const ReadOptions& options) {
  // The command's way: one pass over the source's rows into a temporary file renamed over the
  // target, so a target that is the source itself is never written while it is read, and a
  // failure midway leaves the old target as it was.
  WhiteningJob job;
  const LoadResult opened = job.Open(source.c_str(), options);
  // This fails before ReplaceAtomically is reached, so the existing target is not touched.
  if (opened.status != LoadStatus::kLoaded) return WhitenFailure{opened, 0, {}};
  WhitenResult result;
  const platform::ReplaceResult replaced =
      platform::ReplaceAtomically(target, [&](std::FILE* file) -> platform::WriteFailure {
        result = job.WriteTo(file, threshold);
        job.Close();  // Windows renames onto no file that is open
        if (result.Whitened()) return std::nullopt;
        if (result.source != LoadStatus::kLoaded) return std::string(Describe(result.source));
        // An errno's system text is preferred over the toolkit's description of the target status.
        return result.error != 0 ? std::strerror(result.error) : Describe(result.target);
      });
  // A source that failed midway is the source's fault, whatever the replacement says.
  if (result.source != LoadStatus::kLoaded) {
    // result.error travels with the status, so a system read failure can still become an OSError
    // carrying its errno.
    return WhitenFailure{LoadResult{result.source, result.error}, 0, {}};
  }
  if (replaced.ok()) return std::nullopt;
  // replaced.reason becomes the OSError text; when it is empty, RaiseOsError uses the system's
  // text for the chosen errno.
  return WhitenFailure{LoadResult{}, ReplaceErrno(replaced, result.error), replaced.reason};
}

void Whiten(const py::object& source, const py::object& target, std::int32_t threshold, bool strict,
            std::optional<std::int64_t> maxPixels) {
  const std::string sourcePath = PathArgument(source);
  const std::string targetPath = PathArgument(target);
  const ReadOptions options = ReadOptionsFrom(strict, maxPixels);
  std::optional<WhitenFailure> failure;
  {
    py::gil_scoped_release release;
    // Only plain C++ values cross this GIL-free section: paths, options and the returned
    // WhitenFailure.
    failure = WhitenWithoutGil(sourcePath, targetPath, threshold, options);
  }
  if (!failure) return;
  // RaiseLoadFailure never returns, so reaching the next line means the failure was on the
  // target's side.
  if (failure->source.status != LoadStatus::kLoaded) RaiseLoadFailure(failure->source, sourcePath);
  RaiseOsError(failure->targetError, failure->targetReason, targetPath);
}

py::dict Inspect(const py::object& path) {
  const std::string name = PathArgument(path);
  FileHeader file;
  InfoHeader info;
  std::int64_t bytes = 0;
  LoadResult read;
  {
    py::gil_scoped_release release;
    // Only the headers are read, with no validation. bytes receives how many header bytes the file
    // actually held.
    read = ReadHeadersOf(name.c_str(), file, info, &bytes);
  }
  if (read.status != LoadStatus::kLoaded) RaiseLoadFailure(read, name);
  py::dict headers;
  // The keys are the BMP header field names, so a caller can match them against the format's
  // layout.
  headers["header_bytes"] = bytes;
  headers["bfType"] = file.bfType;
  headers["bfSize"] = file.bfSize;
  headers["bfReserved1"] = file.bfReserved1;
  headers["bfReserved2"] = file.bfReserved2;
  headers["bfOffBits"] = file.bfOffBits;
  headers["biSize"] = info.biSize;
  headers["biWidth"] = info.biWidth;
  headers["biHeight"] = info.biHeight;
  headers["biPlanes"] = info.biPlanes;
  headers["biBitCount"] = info.biBitCount;
  headers["biCompression"] = info.biCompression;
  headers["biSizeImage"] = info.biSizeImage;
  headers["biXPelsPerMeter"] = info.biXPelsPerMeter;
  headers["biYPelsPerMeter"] = info.biYPelsPerMeter;
  headers["biClrUsed"] = info.biClrUsed;
  headers["biClrImportant"] = info.biClrImportant;
  return headers;
}

}  // namespace

void RegisterFileOperations(py::module_& module) {
  // The library's int32 code is returned unchanged; unlike whiten, this raises nothing for a file
  // it cannot read.
  module.def("pallisk", &CallPallisk, py::arg("source"), py::arg("target"), py::arg("threshold"),
             "The library's exported function: whitens source into target and answers 1 when "
             "the source cannot be loaded (nothing written), else 999, even when the target "
             "could not be written.");
  // kw_only places strict and max_pixels after a bare * in the Python signature, so they can only
  // be passed by name.
  module.def("whiten", &Whiten, py::arg("source"), py::arg("target"), py::arg("threshold"),
             py::kw_only(), py::arg("strict") = false, py::arg("max_pixels") = py::none(),
             "Whitens the flat areas of source into target, with the bytes and the atomic "
             "replacement of the pallisk command: the target is the old file or the complete "
             "new one, never a partial one.\n\nRaises korvel.BmpError with the reason for a "
             "source it refuses, OSError (with errno and filename) when a file cannot be read "
             "or written.");
  module.def("inspect", &Inspect, py::arg("path"),
             "The file's two headers as a dict of their fields (bfType, ..., biClrImportant), "
             "unvalidated, and header_bytes: how many of their 54 bytes the file held. Fields "
             "past the end keep their defaults. OSError when the file cannot be opened.");
}

}  // namespace korvel::python
