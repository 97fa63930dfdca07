// 2 bits per pixel (written by Windows CE devices) to 4-bit stored rows: each index moves to its
// own half byte, so the 4-bit codec, whitening and writer take the picture unchanged.
#pragma once

#include <cstdint>

namespace korvel::bmp_detail {

// width 2-bit indices from `fileRow` into `storedRow` (RowLength(4, width) bytes, whose pad
// bytes stay as they are); the two may not overlap.
void WidenTwoBitRow(const std::uint8_t* fileRow, std::int32_t width, std::uint8_t* storedRow);

}  // namespace korvel::bmp_detail
