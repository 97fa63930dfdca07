// The rule behind WhitenFlatAreas, with its two edge rules and what a whitened pixel is, shared
// by the filter on an image and by the filter on file rows, so that both whiten exactly the same
// pixels and write the same white.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "bmp/codec/pixel_word16.hpp"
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

template <typename T>
struct Itself {
  using Type = T;
};
// The bottom row has no row below it: it is compared with itself. `below` is null at the bottom.
template <typename T>
const T* BelowOrSelf(const T* row, typename Itself<const T*>::Type below) {
  return below != nullptr ? below : row;
}

// The last column is filtered twice: the second pass compares each pixel with what the first
// pass left below it, white where that pass whitened it. Going up the column, this is what the
// pixel below leaves to the one above: its brightness before and after the first pass.
struct LastColumnBelow {
  int beforeFirstPass = 0;
  int afterFirstPass = 0;
};

// The bottom pixel of the last column is its own below in both passes.
inline LastColumnBelow BottomOfLastColumn(int brightness) {
  return LastColumnBelow{brightness, brightness};
}

// Whether a pixel of the last column ends white, in either pass; `below` then becomes what this
// pixel leaves to the one above it.
inline bool WhitensInLastColumn(int brightness, LastColumnBelow& below, std::int32_t threshold) {
  const bool firstPass = Whitens(brightness, below.beforeFirstPass, threshold);
  const bool white = firstPass || Whitens(brightness, below.afterFirstPass, threshold);
  below = LastColumnBelow{brightness, firstPass ? kWhiteBrightness : brightness};
  return white;
}

// A whitened pixel: blue, green and red become 255 and alpha stays, in memory and stored alike.
inline void Whiten(PixelBgra& p) {
  p.blue = p.green = p.red = 255;
}
// A stored pixel of 24 or 32 bits: its first three bytes.
inline void WhitenStored(std::uint8_t* pixel) {
  pixel[0] = pixel[1] = pixel[2] = 255;
}
// The same as a little-endian word of the 4-byte pixel: its blue, green and red bytes.
inline constexpr std::uint32_t kWhiteBytes32 = 0x00FFFFFFu;
// A stored 16-bit pixel, always written 5-6-5.
inline constexpr std::uint16_t kWhiteWord565 = bmp_detail::EncodeWord565(kWhite);

}  // namespace korvel
