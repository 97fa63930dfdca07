#include "rows_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "korvel/bmp/row_files.hpp"
#include "pixel_arrays.hpp"

namespace py = pybind11;

namespace korvel::python {
namespace {

// The rows of an open file, bottom row first as the file stores them; only one row is held.
class Rows {
 public:
  Rows(const std::string& path, const ReadOptions& options, bool carriedAlpha)
      : path_(path), carriedAlpha_(carriedAlpha) {
    LoadResult opened;
    {
      py::gil_scoped_release release;
      opened = reader_.Open(path.c_str(), options);
    }
    if (opened.status != LoadStatus::kLoaded) RaiseLoadFailure(opened, path);
    row_.resize(std::size_t(reader_.Width()));
    next_ = reader_.Height() - 1;
  }

  // (y, row): y counts from the top row, 0, and row is a (width, 4) uint8 RGBA array.
  py::tuple Next() {
    const std::int32_t width = reader_.Width();
    py::array_t<std::uint8_t> array({py::ssize_t{width}, py::ssize_t{4}});
    std::uint8_t* out = array.mutable_data();
    std::int32_t y = -1;
    LoadResult closed;
    {
      // The lock is taken without the GIL, so a thread waiting for it never holds the GIL that
      // the thread holding it needs to return.
      py::gil_scoped_release release;
      std::lock_guard<std::mutex> lock(mutex_);
      if (next_ >= 0) {
        y = next_--;
        // A row the file does not hold comes back white, as loading the whole file gives it.
        (void)reader_.ReadRow(row_.data());
        for (std::int32_t column = 0; column < width; ++column) {
          StoreRgba(row_[std::size_t(column)], carriedAlpha_, out + std::size_t(column) * 4);
        }
      } else if (!closed_) {
        closed_ = true;
        closed = reader_.Close();
      }
    }
    if (y >= 0) return py::make_tuple(y, array);
    // A read the system failed made the rows after it white: the file's end says so.
    if (closed.status != LoadStatus::kLoaded) RaiseLoadFailure(closed, path_);
    throw py::stop_iteration();
  }

  std::int32_t Width() const { return reader_.Width(); }
  std::int32_t Height() const { return reader_.Height(); }
  std::int32_t BitDepth() const { return reader_.BitDepth(); }

 private:
  std::string path_;
  BmpRowReader reader_;
  std::vector<PixelBgra> row_;
  std::int32_t next_ = 0;
  bool carriedAlpha_ = false;
  bool closed_ = false;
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
