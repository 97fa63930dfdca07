// Saving an image into a stream someone else opened, such as a temporary file that must not be
// opened again by its name.
#pragma once

#include <cstdio>

#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {

// Writes what SaveToFile writes, at the stream's position. The stream stays the caller's: bytes
// still buffered reach the file, or fail to, only when the caller closes it.
SaveResult SaveToStream(const BitmapImage& image, std::FILE* file);

}  // namespace korvel::bmp_detail
