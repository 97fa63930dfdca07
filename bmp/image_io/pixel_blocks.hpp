// Moving a block of picture rows between the column-major image and row-major pixel rows. A
// file row touches every column once; a block of consecutive rows instead fills each column
// with a short contiguous run, a whole cache line at 16 rows.
#pragma once

#include <cstdint>

#include "bmp/stream/rows_per_block.hpp"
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

// block holds `rows` rows of Width() pixels, bottom-up like the file: block row k is image row
// bottomRow - k.
inline void ScatterRows(BitmapImage& image, const PixelBgra* block, std::int32_t bottomRow,
                        std::int32_t rows) {
  const std::int32_t width = image.Width();
  for (std::int32_t c = 0; c < width; ++c) {
    PixelBgra* run = BlockRun(image, c, bottomRow, rows);
    const PixelBgra* in = block + c;
    for (std::int32_t k = rows - 1; k >= 0; --k, in += width) run[k] = *in;
  }
}

inline void GatherRows(const BitmapImage& image, std::int32_t bottomRow, std::int32_t rows,
                       PixelBgra* block) {
  const std::int32_t width = image.Width();
  for (std::int32_t c = 0; c < width; ++c) {
    const PixelBgra* run = BlockRun(image, c, bottomRow, rows);
    PixelBgra* out = block + c;
    for (std::int32_t k = rows - 1; k >= 0; --k, out += width) *out = run[k];
  }
}

}  // namespace korvel::bmp_detail
