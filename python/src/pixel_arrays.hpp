// The one layout of pixels the module hands to NumPy: red, green, blue and a fourth byte per
// pixel. The toolkit carries a fourth byte that it never interprets, so arrays show it as opaque
// (255) unless the caller asks for the byte itself.
#pragma once

#include <cstdint>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::python {

inline void StoreRgba(const PixelBgra& pixel, bool carriedAlpha, std::uint8_t* rgba) {
  rgba[0] = pixel.red;
  rgba[1] = pixel.green;
  rgba[2] = pixel.blue;
  rgba[3] = carriedAlpha ? pixel.alpha : std::uint8_t{255};
}

}  // namespace korvel::python
