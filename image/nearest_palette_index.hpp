// Colour matching against a palette held anywhere: the image's own, or one read from a file.
#pragma once

#include <cstdint>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel {

// Index of the entry among palette[0 .. count - 1] nearest in blue, green and red (least sum of
// squared differences, lowest index on a tie, an exact match ends the search); alpha plays no
// part. count is 0 to 256; a count of 0 answers 0.
std::uint8_t NearestPaletteIndex(const PixelBgra* palette, std::int32_t count, PixelBgra pixel);

}  // namespace korvel
