/*
 * Derives, from bfOffBits, biSize, biBitCount and biCompression, where palette entry 0 lies, how
 * many entries the file holds, and how many bytes lie between the colour block and the rows. All
 * of this uses wrapping signed 32-bit arithmetic.
 */
#include "bmp/stream/rows_layout.hpp"

#include "korvel/image/bit_depths.hpp"

namespace korvel::bmp_detail {
namespace {

std::int32_t Wrap32(std::int64_t value) {
  // Keeps the low 32 bits as a signed value, so 0xFFFFFFFF becomes -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Larger information headers written by common tools (v2 52, v3 56, OS/2 v2 64, v4 108,
// v5 124 bytes): at 1, 4 and 8 bits their palette follows the whole header, not byte 54.
std::int64_t PaletteStart(std::uint32_t biSize) {
  switch (biSize) {
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return kFileHeaderBytes + biSize;
    default:
      // Any other size, 40 included, puts the palette right after the 54 header bytes.
      return kHeadersBytes;
  }
}

}  // namespace

RowsLayout ComputeRowsLayout(const FileHeader& fileHeader, const InfoHeader& info) {
  RowsLayout layout;
  const auto offBits = static_cast<std::int32_t>(fileHeader.bfOffBits);
  const std::uint16_t depth = info.biBitCount;
  if (IsIndexedDepth(depth)) {
    layout.paletteStart = PaletteStart(info.biSize);
    const std::int32_t full = std::int32_t{1} << depth;
    // Example: at 8 bits with the palette at 54 and bfOffBits 454, there are 100 entries; skip is
    // 454 - 54 - 1024, which is negative, so it becomes 0.
    std::int32_t entries = Wrap32(std::int64_t{offBits} - layout.paletteStart) / 4;
    if (entries > full) entries = full;
    if (entries < 0) entries = 0;
    layout.paletteEntries = entries;
    layout.skip = Wrap32(std::int64_t{offBits} - layout.paletteStart - 4 * std::int64_t{full});
  } else {
    layout.skip = Wrap32(std::int64_t{offBits} - kHeadersBytes);
    // The 12 bytes of masks lie before the skipped bytes.
    if (depth == 16 && info.biCompression == kCompressionMasks) {
      layout.skip = Wrap32(std::int64_t{layout.skip} - 12);
    }
  }
  if (layout.skip < 0) layout.skip = 0;
  return layout;
}

}  // namespace korvel::bmp_detail
