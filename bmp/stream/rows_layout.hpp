// Where the palette and the pixel rows of a file lie, worked out from its two headers alone.
#pragma once

#include <cstdint>

#include "korvel/bmp/headers.hpp"

namespace korvel::bmp_detail {

struct RowsLayout {
  // File offset of palette entry 0: byte 54, or the end of a larger information header.
  std::int64_t paletteStart = kHeadersBytes;
  // Entries read from the file at 1, 4 and 8 bits (0 to 2^depth); 0 at the other depths.
  std::int32_t paletteEntries = 0;
  // Bytes skipped after the full palette (whatever paletteEntries is), after the 16-bit mask
  // block at biCompression 3, else after the headers; never negative.
  std::int32_t skip = 0;
};

// Pure: no file, no allocation. Offsets are signed 32-bit and wrap, as the format's own readers
// compute them: a bfOffBits of 0xFFFFFFFF is -1, which reads no entry and skips nothing. Expects a
// header CheckInfoHeader accepts.
RowsLayout ComputeRowsLayout(const FileHeader& fileHeader, const InfoHeader& info);

}  // namespace korvel::bmp_detail
