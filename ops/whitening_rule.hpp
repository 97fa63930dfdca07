// The rule behind WhitenFlatAreas, shared by the filter on an image and by the filter on file
// rows, so that both whiten exactly the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel {

// Blue + green + red, 0 to 765.
inline int Brightness(PixelBgra p) {
  return p.blue + p.green + p.red;
}

// The brightness of white, which a whitened pixel always has, and of a row past the file's data.
inline constexpr int kWhiteBrightness = 765;

// A pixel turns white when its brightness differs from that of the pixel below by at most
// threshold. Both sums lie within 0 to 765, so the difference cannot overflow, and a negative
// threshold whitens nothing.
inline bool Whitens(int brightness, int belowBrightness, std::int32_t threshold) {
  return std::abs(belowBrightness - brightness) <= threshold;
}

// The same rule for loops on 16-bit lanes: a pixel whitens when its brightness differs from
// that of the pixel below by less than WhitenLimit(threshold), 0 to 766. Since the difference
// lies within 0 to 765, clamping the threshold to -1 to 765 whitens the same pixels.
inline std::int16_t WhitenLimit(std::int32_t threshold) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(threshold, -1, kWhiteBrightness) + 1);
}

}  // namespace korvel
