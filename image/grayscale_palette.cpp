/*
 * Replaces an indexed image's palette with evenly spaced greys of alpha 0 whose last entry always
 * reaches 255, such as 0, 17, up to 255 at depth 4, and answers false at any other depth.
 */
#include "korvel/image/grayscale_palette.hpp"

#include "korvel/image/bit_depths.hpp"

namespace korvel {

bool MakeGrayscalePalette(BitmapImage& image) {
  const std::int32_t depth = image.BitDepth();
  if (!IsIndexedDepth(depth)) return false;
  const std::int32_t count = image.ColorCount();
  const std::int32_t step = depth == 1 ? 255 : 255 / (count - 1);  // 255, 17 or 1
  for (std::int32_t i = 0; i < count; ++i) {
    const auto level = static_cast<std::uint8_t>(i * step);
    (void)image.SetPaletteEntry(i, PixelBgra{level, level, level, 0});
  }
  return true;
}

}  // namespace korvel
