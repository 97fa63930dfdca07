#include "rows_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "korvel/bmp/row_stream.hpp"
#include "pixel_arrays.hpp"

namespace py = pybind11;

namespace korvel::python {
namespace {

// The rows of an open file, bottom row first as the file stores them; only one row is held.
class Rows {
 public:
  Rows(const std::string& path, const ReadOptions& options, bool carriedAlpha)
      : carriedAlpha_(carriedAlpha) {
    LoadStatus status = LoadStatus::kLoaded;
    int openError = 0;
    {
      py::gil_scoped_release release;
      errno = 0;
      status = reader_.Open(path.c_str());
      openError = errno;
    }
    if (status == LoadStatus::kCannotOpen) RaiseOsError(openError, "", path);
    if (status == LoadStatus::kOutOfMemory) throw std::bad_alloc();
    if (status != LoadStatus::kLoaded) RaiseBmpError(Describe(status), path);
    if (std::int64_t{reader_.Width()} * reader_.Height() > options.maxPixels) {
      RaiseBmpError(Describe(LoadStatus::kOverCallerPixelLimit), path);
    }
    row_.resize(std::size_t(reader_.Width()));
    next_ = reader_.Height() - 1;
  }

  // (y, row): y counts from the top row, 0, and row is a (width, 4) uint8 RGBA array.
  py::tuple Next() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ < 0) throw py::stop_iteration();
    const std::int32_t width = reader_.Width();
    py::array_t<std::uint8_t> array({py::ssize_t{width}, py::ssize_t{4}});
    std::uint8_t* out = array.mutable_data();
    {
      py::gil_scoped_release release;
      // A row the file does not hold comes back white, as loading the whole file gives it.
      (void)reader_.ReadRow(row_.data());
      for (std::int32_t column = 0; column < width; ++column) {
        StoreRgba(row_[std::size_t(column)], carriedAlpha_, out + std::size_t(column) * 4);
      }
    }
    return py::make_tuple(next_--, array);
  }

  std::int32_t Width() const { return reader_.Width(); }
  std::int32_t Height() const { return reader_.Height(); }
  std::int32_t BitDepth() const { return reader_.BitDepth(); }

 private:
  BmpRowReader reader_;
  std::vector<PixelBgra> row_;
  std::int32_t next_ = 0;
  bool carriedAlpha_ = false;
  std::mutex mutex_;
};

}  // namespace

void RegisterRows(py::module_& module) {
  py::class_<Rows>(module, "Rows",
                   "An iterator over a BMP file's rows, bottom row first as files store them, "
                   "holding one row at a time. Each item is (y, row): y counts from the top row "
                   "(0), row is a (width, 4) uint8 RGBA array like a row of Image.to_numpy().")
      .def("__iter__", [](Rows& rows) -> Rows& { return rows; })
      .def("__next__", &Rows::Next)
      .def_property_readonly("width", &Rows::Width)
      .def_property_readonly("height", &Rows::Height)
      .def_property_readonly("bit_depth", &Rows::BitDepth);

  module.def(
      "rows",
      [](const py::object& path, bool strict, std::optional<std::int64_t> maxPixels,
         bool carriedAlpha) {
        return std::make_unique<Rows>(PathArgument(path), ReadOptionsFrom(strict, maxPixels),
                                      carriedAlpha);
      },
      py::arg("path"), py::kw_only(), py::arg("strict") = false, py::arg("max_pixels") = py::none(),
      py::arg("carried_alpha") = false,
      "Opens a BMP file for reading row by row (see korvel.Rows), for pictures too large to "
      "load whole. Raises as korvel.load does.");
}

}  // namespace korvel::python
