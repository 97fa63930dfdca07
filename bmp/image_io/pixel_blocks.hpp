// Moving a block of picture rows between the column-major image and row-major pixel rows. A
// file row touches every column once; a block of consecutive rows instead fills each column
// with a short contiguous run, a whole cache line at 16 rows.
#pragma once

#include <cstdint>

#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {

// Runs of neighbouring columns lie a whole column apart, a stride the hardware prefetcher does
// not follow; each pass asks for the run kPrefetchColumns ahead while it works on this one.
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

// The run of column c that holds image rows bottomRow - rows + 1 to bottomRow, with the run of
// the column kPrefetchColumns ahead requested. Image is BitmapImage, const or not.
template <typename Image>
auto* BlockRun(Image& image, std::int32_t c, std::int32_t bottomRow, std::int32_t rows) {
  auto* run = image.Column(c) + (bottomRow - (rows - 1));
  if (c + kPrefetchColumns < image.Width()) {
    PrefetchRun(run + std::size_t(kPrefetchColumns) * std::size_t(image.Height()), rows);
  }
  return run;
}

// Rows are moved a strip of kStripColumns columns at a time: the strip's pixels (at most
// kStripColumns x 32 rows, 16 KiB) stay in the first-level cache between the row codec and the
// columns. A multiple of 8, so that a strip starts on a byte at every depth.
inline constexpr std::int32_t kStripColumns = 128;
inline constexpr std::int32_t kMostStripRows = 32;  // RowsPerBlock never gives more

// strip row k, columns 0 to count - 1, becomes image row bottomRow - k of columns first onward.
inline void ScatterStrip(BitmapImage& image, const PixelBgra* strip, std::int32_t first,
                         std::int32_t count, std::int32_t bottomRow, std::int32_t rows) {
  for (std::int32_t j = 0; j < count; ++j) {
    PixelBgra* run = BlockRun(image, first + j, bottomRow, rows);
    const PixelBgra* in = strip + j;
    for (std::int32_t k = rows - 1; k >= 0; --k, in += kStripColumns) run[k] = *in;
  }
}

inline void GatherStrip(const BitmapImage& image, std::int32_t first, std::int32_t count,
                        std::int32_t bottomRow, std::int32_t rows, PixelBgra* strip) {
  for (std::int32_t j = 0; j < count; ++j) {
    const PixelBgra* run = BlockRun(image, first + j, bottomRow, rows);
    PixelBgra* out = strip + j;
    for (std::int32_t k = rows - 1; k >= 0; --k, out += kStripColumns) *out = run[k];
  }
}

}  // namespace korvel::bmp_detail
