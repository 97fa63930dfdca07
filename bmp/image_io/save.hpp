// Saving an image: what its file's headers and colour block say.
#pragma once

#include "bmp/stream/row_writer.hpp"

#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {

// The image's depth, size, resolution and 256 palette entries, as SaveToFile writes them.
RowFormat FormatOf(const BitmapImage& image);

}  // namespace korvel::bmp_detail
