// The palettes an indexed image starts with, for anyone who needs them without an image.
#pragma once

#include <cstdint>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel {

// Writes the 2^depth entries of the standard palette of depth 1, 4 or 8 (alpha 0 everywhere);
// answers false, writing nothing, at any other depth.
bool FillStandardPalette(std::int32_t depth, PixelBgra* palette);

}  // namespace korvel
