// Saving an image: what its file's headers and colour block say, and saving into a stream
// someone else opened, such as a temporary file that must not be opened again by its name.
#pragma once

#include <cstdio>

#include "bmp/stream/row_writer.hpp"

#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {

// The image's depth, size, resolution and 256 palette entries, as SaveToFile writes them.
RowFormat FormatOf(const BitmapImage& image);

// Writes what SaveToFile writes, at the stream's position. The stream stays the caller's: bytes
// still buffered reach the file, or fail to, only when the caller closes it.
SaveResult SaveToStream(const BitmapImage& image, std::FILE* file);

}  // namespace korvel::bmp_detail
