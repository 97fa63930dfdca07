// 24- and 32-bit rows: blue, green, red (and alpha at 32 bits) per pixel, left to right. Each
// function handles `width` pixels and touches no pad byte. Pixels are a PixelBgra pointer or any
// view indexed like one (StridedPixels for a row of the column-major image).
#pragma once

#include <cstdint>
#include <cstring>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

template <typename Out>
void DecodeRow32(const std::uint8_t* bytes, std::int32_t width, Out out) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 4) {
    out[c] = PixelBgra{bytes[0], bytes[1], bytes[2], bytes[3]};
  }
}

// A 24-bit row carries no alpha: KeepAlpha leaves each out pixel's alpha as it was, otherwise
// it becomes 0, the alpha a loaded 24-bit picture has.
template <bool KeepAlpha, typename Out>
void DecodeRow24(const std::uint8_t* bytes, std::int32_t width, Out out) {
  // Every pixel but the last copies four bytes, the fourth (the next pixel's blue) then replaced
  // by alpha: one load and one store a pixel, where three bytes assembled one by one are stored
  // in pieces. The last pixel reads its three bytes only, so no byte past the row is read.
  std::int32_t c = 0;
  for (; c + 1 < width; ++c, bytes += 3) {
    PixelBgra p;
    std::memcpy(&p, bytes, sizeof p);
    p.alpha = KeepAlpha ? out[c].alpha : std::uint8_t{0};
    out[c] = p;
  }
  if (c < width) {
    out[c] = PixelBgra{bytes[0], bytes[1], bytes[2], KeepAlpha ? out[c].alpha : std::uint8_t{0}};
  }
}

template <typename Pixels>
void EncodeRow32(Pixels pixels, std::int32_t width, std::uint8_t* bytes) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 4) {
    const PixelBgra p = pixels[c];
    bytes[0] = p.blue;
    bytes[1] = p.green;
    bytes[2] = p.red;
    bytes[3] = p.alpha;
  }
}

// Alpha is not written.
template <typename Pixels>
void EncodeRow24(Pixels pixels, std::int32_t width, std::uint8_t* bytes) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 3) {
    const PixelBgra p = pixels[c];
    bytes[0] = p.blue;
    bytes[1] = p.green;
    bytes[2] = p.red;
  }
}

}  // namespace korvel::bmp_detail
