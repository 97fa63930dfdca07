/*
 * Exposes BitmapImage to Python as korvel.Image, and converts its pixels to and from NumPy uint8
 * arrays. Every access to the bitmap goes through WithoutGil, which drops the GIL and then takes
 * the image's mutex: toolkit work never blocks other Python threads, and two threads never run on
 * one image together. Pixel conversions fill malloc'd buffers without the GIL and only then wrap
 * them in arrays that own them. Because the bitmap is stored column by column while arrays are
 * row-major, each copy transposes. Load, Save and rescale map toolkit statuses to MemoryError,
 * OSError, korvel.BmpError or ValueError.
 */
#include "image_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/rescale.hpp"
#include "pixel_arrays.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace py = pybind11;

namespace korvel::python {
namespace {

using ByteArray = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

// An image and the lock that keeps two Python threads from using it at once: the GIL is released
// while the toolkit works, and even reading an image's resolution writes to it.
struct Image {
  BitmapImage bitmap;
  // std::mutex can be neither copied nor moved, so an Image is created with make_unique and handed
  // to pybind11 through unique_ptr.
  std::mutex mutex;
};

// Runs work(bitmap) without the GIL, holding the image's lock.
template <typename Work>
auto WithoutGil(Image& image, Work&& work) {
  // The GIL is released before the lock is taken, so a thread waiting on the mutex never holds the
  // GIL that the lock's holder needs in order to return.
  py::gil_scoped_release release;
  std::lock_guard<std::mutex> lock(image.mutex);
  // std::invoke also accepts member function pointers such as &BitmapImage::Width, which the
  // properties below pass directly.
  return std::invoke(std::forward<Work>(work), image.bitmap);
}

struct FreeBytes {
  // Both malloc and aligned_alloc memory are released with free, so this one deleter serves
  // buffers from either.
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using ByteBuffer = std::unique_ptr<std::uint8_t[], FreeBytes>;

// Left unwritten: every byte is stored before an array shows it. A large buffer starts on a
// 2 MiB boundary and asks for transparent huge pages, as the image's own grid does: filling 48
// MB of fresh 4 KiB pages costs more here than the copy itself.
ByteBuffer UninitialisedBytes(std::size_t count) {
  void* storage = nullptr;
#if defined(__linux__)
  constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  if (count >= kHugePageBytes) {
    // aligned_alloc is given a size that is a multiple of the alignment; for example, 3 MiB rounds
    // up to 4 MiB.
    const std::size_t rounded = (count + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    storage = std::aligned_alloc(kHugePageBytes, rounded);
    // madvise only gives a hint; its result is ignored, and the memory is usable either way.
    if (storage != nullptr) madvise(storage, rounded, MADV_HUGEPAGE);
  }
#endif
  // malloc is used off Linux, for small sizes, or when the aligned allocation failed. A count of 0
  // requests one byte, so a null result here is treated as out of memory.
  if (storage == nullptr) storage = std::malloc(count == 0 ? 1 : count);
  // pybind11 translates std::bad_alloc into Python's MemoryError.
  if (storage == nullptr) throw std::bad_alloc();
  return ByteBuffer(static_cast<std::uint8_t*>(storage));
}

// An array over bytes allocated without the GIL, which it then owns.
py::array_t<std::uint8_t> ArrayOwning(ByteBuffer bytes, std::vector<py::ssize_t> shape) {
  std::uint8_t* data = bytes.get();
  // data is read before release() empties bytes. From here on the capsule owns the pointer and
  // frees it when NumPy drops the array's last reference.
  py::capsule owner(bytes.release(), [](void* p) { std::free(p); });
  // With a base object given, pybind11 builds the array as a view over data rather than a copy.
  return py::array_t<std::uint8_t>(std::move(shape), data, owner);
}

// Carries a buffer and its shape out of a GIL-free lambda. An empty data tells Indices and Palette
// that the image has no palette.
struct Bytes {
  ByteBuffer data;
  std::int32_t height = 0;
  std::int32_t width = 0;
};

// Columns copied together: each of them is read downwards while rows of the array fill in.
constexpr std::int32_t kColumnTile = 64;

py::array_t<std::uint8_t> ToNumpy(Image& image, bool carriedAlpha) {
  Bytes pixels = WithoutGil(image, [&](const BitmapImage& bitmap) {
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    // The product is computed in size_t, not int32; 30000 x 30000 x 4 is 3,600,000,000 bytes, past
    // INT32_MAX.
    Bytes out{UninitialisedBytes(std::size_t(width) * std::size_t(height) * 4), height, width};
    // The image is stored column by column, the array row by row.
    for (std::int32_t first = 0; first < width; first += kColumnTile) {
      // The tile ends at width for the last, narrower tile; for example, width 100 gives tiles
      // 0–63 and 64–99.
      const std::int32_t last = std::min(width, first + kColumnTile);
      for (std::int32_t row = 0; row < height; ++row) {
        std::uint8_t* rgba =
            out.data.get() + (std::size_t(row) * std::size_t(width) + std::size_t(first)) * 4;
        for (std::int32_t column = first; column < last; ++column, rgba += 4) {
          StoreRgba(bitmap.Column(column)[row], carriedAlpha, rgba);
        }
      }
    }
    return out;
  });
  // The shape lists height first, and default C strides match the row-major order in which the
  // buffer was filled.
  return ArrayOwning(std::move(pixels.data), {pixels.height, pixels.width, 4});
}

py::array_t<std::uint8_t> Indices(Image& image) {
  // depth is copied out so the error message can be built after the locked section ends.
  std::int32_t depth = 0;
  Bytes indices = WithoutGil(image, [&](const BitmapImage& bitmap) {
    depth = bitmap.BitDepth();
    // The empty Bytes defers the ValueError until after the GIL is taken back.
    if (!bitmap.HasPalette()) return Bytes{};
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    Bytes out{UninitialisedBytes(std::size_t(width) * std::size_t(height)), height, width};
    // The index each pixel is saved with.
    for (std::int32_t column = 0; column < width; ++column) {
      const PixelBgra* pixels = bitmap.Column(column);
      for (std::int32_t row = 0; row < height; ++row) {
        // Every pixel maps to the entry it would be saved with, including colours the palette does
        // not hold exactly.
        out.data[std::size_t(row) * std::size_t(width) + std::size_t(column)] =
            bitmap.NearestPaletteIndex(pixels[row]);
      }
    }
    return out;
  });
  if (!indices.data) {
    throw py::value_error("the image has no palette: it is of " + std::to_string(depth) + " bits");
  }
  return ArrayOwning(std::move(indices.data), {indices.height, indices.width});
}

std::optional<py::array_t<std::uint8_t>> Palette(Image& image) {
  Bytes entries = WithoutGil(image, [&](const BitmapImage& bitmap) {
    if (!bitmap.HasPalette()) return Bytes{};
    const std::int32_t count = bitmap.ColorCount();
    // The height field holds the entry count here, and width holds the 3 channels.
    Bytes out{UninitialisedBytes(std::size_t(count) * 3), count, 3};
    for (std::int32_t index = 0; index < count; ++index) {
      const PixelBgra entry = bitmap.PaletteEntry(index);
      // Only red, green and blue are copied, in RGB order; the entry's fourth byte is dropped.
      out.data[std::size_t(index) * 3] = entry.red;
      out.data[std::size_t(index) * 3 + 1] = entry.green;
      out.data[std::size_t(index) * 3 + 2] = entry.blue;
    }
    return out;
  });
  if (!entries.data) return std::nullopt;
  return ArrayOwning(std::move(entries.data), {entries.height, 3});
}

// Red, green, blue and an optional fourth byte per pixel or palette entry.
PixelBgra PixelFrom(const std::uint8_t* values, py::ssize_t channels) {
  // The first three input bytes are read in reverse order. A three-channel pixel gets 0 as its
  // fourth byte, not 255.
  return PixelBgra{values[2], values[1], values[0], channels == 4 ? values[3] : std::uint8_t{0}};
}

std::unique_ptr<Image> FromNumpy(const ByteArray& array, std::int32_t bitDepth,
                                 const std::optional<ByteArray>& palette) {
  // ByteArray's forcecast and c_style flags have already converted the argument to a contiguous
  // uint8 array, so plain offsets below walk it.
  if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4)) {
    throw py::value_error("expected an array of shape (height, width, 3 or 4)");
  }
  // These checks run before the casts to int32 so the casts cannot truncate; zero-sized arrays are
  // refused too.
  if (array.shape(0) < 1 || array.shape(1) < 1 || array.shape(0) > INT32_MAX ||
      array.shape(1) > INT32_MAX) {
    throw py::value_error("the array's height and width must be from 1 to 2^31 - 1");
  }
  const auto height = static_cast<std::int32_t>(array.shape(0));
  const auto width = static_cast<std::int32_t>(array.shape(1));
  const py::ssize_t channels = array.shape(2);
  auto image = std::make_unique<Image>();
  BitmapImage& bitmap = image->bitmap;
  // The depth is set first so the palette checks below see the requested depth.
  if (!bitmap.ChangeBitDepth(bitDepth)) {
    throw py::value_error("bit_depth must be 1, 4, 8, 16, 24 or 32, not " +
                          std::to_string(bitDepth));
  }
  if (palette) {
    if (!bitmap.HasPalette()) throw py::value_error("a palette is for 1, 4 and 8 bits only");
    if (palette->ndim() != 2 || (palette->shape(1) != 3 && palette->shape(1) != 4) ||
        palette->shape(0) > bitmap.ColorCount()) {
      throw py::value_error("expected a palette of shape (n, 3 or 4), n at most " +
                            std::to_string(bitmap.ColorCount()));
    }
    // The image is still local to this call and unreachable from Python, so the palette is set
    // without the lock or releasing the GIL.
    for (py::ssize_t index = 0; index < palette->shape(0); ++index) {
      const PixelBgra entry = PixelFrom(palette->data(index, 0), palette->shape(1));
      if (!bitmap.SetPaletteEntry(static_cast<std::int32_t>(index), entry)) {
        throw py::value_error("palette entry " + std::to_string(index) + " refused");
      }
    }
  }
  // The pointer stays valid without the GIL because the caller keeps the array alive for the whole
  // call.
  const std::uint8_t* values = array.data();
  const bool sized = WithoutGil(*image, [&](BitmapImage& target) {
    // A failed Resize is reported only after the GIL returns, as a ValueError naming the size.
    if (!target.Resize(width, height)) return false;
    for (std::int32_t column = 0; column < width; ++column) {
      PixelBgra* pixels = target.Column(column);
      for (std::int32_t row = 0; row < height; ++row) {
        // This is the pixel's row-major index; for example, width 5, row 1 and column 2 give 7,
        // and multiplying by channels gives the byte offset.
        const std::size_t at = std::size_t(row) * std::size_t(width) + std::size_t(column);
        pixels[row] = PixelFrom(values + at * std::size_t(channels), channels);
      }
    }
    return true;
  });
  if (!sized) {
    throw py::value_error("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels cannot be made (too large)");
  }
  return image;
}

std::unique_ptr<Image> Load(const py::object& path, bool strict,
                            std::optional<std::int64_t> maxPixels) {
  const std::string name = PathArgument(path);
  const ReadOptions options = ReadOptionsFrom(strict, maxPixels);
  auto image = std::make_unique<Image>();
  const LoadResult loaded =
      WithoutGil(*image, [&](BitmapImage& bitmap) { return bitmap.Load(name.c_str(), options); });
  // The unfinished image is freed with unique_ptr as the exception leaves.
  if (loaded.status != LoadStatus::kLoaded) RaiseLoadFailure(loaded, name);
  return image;
}

void Save(Image& image, const py::object& path) {
  const std::string name = PathArgument(path);
  const SaveResult result =
      WithoutGil(image, [&](BitmapImage& bitmap) { return bitmap.Save(name.c_str()); });
  // MemoryError comes first. Any other failure is an OSError, with the system's text when there is
  // an errno and the toolkit's description of the status otherwise.
  if (result.status == SaveStatus::kOutOfMemory) throw std::bad_alloc();
  if (result.status != SaveStatus::kSaved)
    RaiseOsError(result.error, result.error != 0 ? "" : Describe(result.status), name);
}

void RescaleImage(Image& image, const std::string& mode, std::int32_t value,
                  std::optional<std::int64_t> maxPixels) {
  // Only mode[0] is passed on, so empty or longer strings are refused here.
  if (mode.size() != 1) throw py::value_error("mode is one letter: P, W, H or F");
  // Only the validated limit is used; the formats set by strict play no part in rescaling.
  const std::int64_t limit = ReadOptionsFrom(true, maxPixels).maxPixels;
  const RescaleStatus status = WithoutGil(
      image, [&](BitmapImage& bitmap) { return Rescale(bitmap, mode[0], value, limit); });
  if (status == RescaleStatus::kOutOfMemory) throw std::bad_alloc();
  if (status != RescaleStatus::kRescaled) throw py::value_error(Describe(status));
}

}  // namespace

void RegisterImage(py::module_& module) {
  py::class_<Image>(module, "Image",
                    "A picture in memory: every pixel in full, its bit depth, palette and "
                    "resolution.\n\nMade by korvel.load or Image.from_numpy. One thread at a time "
                    "uses an image; the others wait.")
      .def_property_readonly(
          "width", [](Image& image) { return WithoutGil(image, &BitmapImage::Width); },
          "Pixels per row.")
      .def_property_readonly(
          "height", [](Image& image) { return WithoutGil(image, &BitmapImage::Height); }, "Rows.")
      .def_property_readonly(
          "bit_depth", [](Image& image) { return WithoutGil(image, &BitmapImage::BitDepth); },
          "1, 4, 8, 16, 24 or 32: the depth the image is saved at.")
      .def_property_readonly("palette", &Palette,
                             "The palette as a (n, 3) uint8 RGB array for 1, 4 and 8 bits "
                             "(n = 2^bit_depth), else None.")
      .def_property(
          "resolution",
          [](Image& image) {
            // The resolution is read under the lock like every accessor, because the Image comment
            // notes that reading it writes to the bitmap.
            return WithoutGil(image, [](const BitmapImage& bitmap) {
              return std::make_pair(bitmap.XPixelsPerMeter(), bitmap.YPixelsPerMeter());
            });
          },
          [](Image& image, std::pair<std::int32_t, std::int32_t> resolution) {
            // pybind11's stl caster accepts a pair of ints, and the values are stored as given.
            WithoutGil(image, [&](BitmapImage& bitmap) {
              bitmap.SetPixelsPerMeter(resolution.first, resolution.second);
            });
          },
          "(horizontal, vertical) pixels per metre as stored; 0 means not set, saved as 3780.")
      .def("to_numpy", &ToNumpy, py::kw_only(), py::arg("carried_alpha") = false,
           "The pixels as a (height, width, 4) uint8 array, top row first, in RGBA order.\n\n"
           "The fourth channel is 255 (opaque); carried_alpha=True gives the fourth byte the "
           "image carries instead (a 32-bit file's fourth byte), which the toolkit never "
           "interprets.")
      .def("indices", &Indices,
           "For 1, 4 and 8 bits: the (height, width) uint8 array of the palette index each "
           "pixel is saved with. ValueError for other depths.")
      .def_static("from_numpy", &FromNumpy, py::arg("array"), py::arg("bit_depth") = 24,
                  py::kw_only(), py::arg("palette") = py::none(),
                  "An image from a (height, width, 3 or 4) uint8 array in RGB(A) order, top row "
                  "first, at bit_depth.\n\nAt 1, 4 and 8 bits the palette is the standard one, "
                  "or its first entries come from `palette` ((n, 3 or 4) uint8); pixels are "
                  "saved as the nearest entry. A fourth channel is carried as the pixels' fourth "
                  "byte.")
      .def("save", &Save, py::arg("path"),
           "Writes the image as a BMP file at its bit depth. OSError when the file cannot be "
           "written.")
      .def("rescale", &RescaleImage, py::arg("mode"), py::arg("value"), py::kw_only(),
           py::arg("max_pixels") = py::none(),
           "Rescales in place, bilinearly; the result is of 24 bits without palette.\n\nmode: "
           "'P' percentage of the size, 'W' new width, 'H' new height, 'F' side of the square "
           "to fit in. ValueError for an unknown mode or a size out of range (more than "
           "max_pixels pixels).")
      .def("__repr__", [](Image& image) {
        return WithoutGil(image, [](const BitmapImage& bitmap) {
          return "<korvel.Image " + std::to_string(bitmap.Width()) + "x" +
                 std::to_string(bitmap.Height()) + " at " + std::to_string(bitmap.BitDepth()) +
                 " bits>";
        });
      });

  // A fresh Image is locked inside Load only so that Load goes through WithoutGil like every other
  // access.
  module.def("load", &Load, py::arg("path"), py::kw_only(), py::arg("strict") = false,
             py::arg("max_pixels") = py::none(),
             "Loads a BMP file into a korvel.Image.\n\nstrict=True reads only the forms the "
             "whitening filter reads; max_pixels refuses larger pictures before allocating them. "
             "Raises korvel.BmpError with the reason for a file it refuses, OSError for one it "
             "cannot open.");
}

}  // namespace korvel::python
