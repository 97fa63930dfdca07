// Moving a block of picture rows between the column-major image and the file's rows. A file row
// touches every column once; a block of consecutive rows instead fills each column with a short
// contiguous run, a whole cache line at 16 rows. The row codecs work on one row of the block at a
// time, viewed through StridedPixels, a strip of kStripColumns columns at a time, so that the
// strip's runs (at most kStripColumns x 32 rows, 16 KiB) stay in the first-level cache from the
// block's first row to its last: saving reads the rows in place in the columns, loading writes
// them into a column-major strip first (ForEachStripRowThrough says why).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "bmp/codec/strided_pixels.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {

// A multiple of 8, so that a strip starts on a byte at every depth.
inline constexpr std::int32_t kStripColumns = 128;
inline constexpr std::int32_t kMostBlockRows = 32;  // RowsPerBlock never gives more

// Runs of neighbouring columns lie a whole column apart, a stride the hardware prefetcher does
// not follow: software asks for them ahead, kPrefetchColumns columns ahead or a strip ahead.
inline constexpr std::int32_t kPrefetchColumns = 8;
inline void PrefetchRun(const PixelBgra* run, std::int32_t rows) {
#if defined(__GNUC__)
  const auto* byte = reinterpret_cast<const char*>(run);
  for (std::size_t at = 0; at < std::size_t(rows) * sizeof(PixelBgra); at += 64) {
    __builtin_prefetch(byte + at, 1);
  }
#else
  (void)run;
  (void)rows;
#endif
}

// Calls code(k, first, count, pixels) for image row bottomRow - k, k from 0 to rows - 1, and each
// strip of columns first to first + count - 1, where pixels[j] is the pixel of column first + j.
// While a strip is coded, the runs of the next strip are requested, a few columns per row. Image
// is BitmapImage, const or not.
template <typename Image, typename Code>
void ForEachStripRow(Image& image, std::int32_t bottomRow, std::int32_t rows, Code&& code) {
  using Pixel = std::remove_pointer_t<decltype(image.Column(0))>;
  const std::int32_t width = image.Width();
  const auto height = std::size_t(image.Height());
  const std::int32_t topRow = bottomRow - (rows - 1);
  for (std::int32_t first = 0; first < width; first += kStripColumns) {
    const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
    const std::int32_t next = first + count;
    const std::int32_t ahead = width - next < kStripColumns ? width - next : kStripColumns;
    const std::int32_t perRow = (ahead + rows - 1) / rows;  // 0 at the last strip
    for (std::int32_t k = 0; k < rows; ++k) {
      const std::int32_t from = next + k * perRow;
      const std::int32_t to = from + perRow < next + ahead ? from + perRow : next + ahead;
      for (std::int32_t c = from; c < to; ++c) PrefetchRun(image.Column(c) + topRow, rows);
      code(k, first, count, StridedPixels<Pixel>(image.Column(first) + (bottomRow - k), height));
    }
  }
}

// As ForEachStripRow on a block of at most kMostBlockRows rows, but pixels[j] is a slot of
// `strip`, kStripColumns x kMostBlockRows pixels held column by column; once a strip's rows are
// all in, each column's run is copied into the image at once. Stores straight into the image
// would touch kStripColumns cache lines a column apart on every row, and when a column is a
// multiple of 4 KiB long those lines share a few cache sets and evict one another between rows.
template <typename Code>
void ForEachStripRowThrough(BitmapImage& image, PixelBgra* strip, std::int32_t bottomRow,
                            std::int32_t rows, Code&& code) {
  const std::int32_t width = image.Width();
  const auto height = std::size_t(image.Height());
  const std::int32_t topRow = bottomRow - (rows - 1);
  for (std::int32_t first = 0; first < width; first += kStripColumns) {
    const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
    // Row bottomRow - k sits at place rows - 1 - k of its column's run, as in the image.
    for (std::int32_t k = 0; k < rows; ++k) {
      code(k, first, count, StridedPixels<PixelBgra>(strip + (rows - 1 - k), kMostBlockRows));
    }
    for (std::int32_t j = 0; j < count; ++j) {
      PixelBgra* run = image.Column(first + j) + topRow;
      if (first + j + kPrefetchColumns < width) {
        PrefetchRun(run + std::size_t(kPrefetchColumns) * height, rows);
      }
      std::copy_n(strip + std::size_t(kMostBlockRows) * std::size_t(j), rows, run);
    }
  }
}

}  // namespace korvel::bmp_detail
