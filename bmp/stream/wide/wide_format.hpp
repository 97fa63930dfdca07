// Every header kind the wide reader knows, read into one description of the picture: the
// OS/2 1.x header (12 bytes, 16-bit sizes, 3-byte palette entries), the OS/2 2.x headers (16 to
// 64 bytes), and the Windows headers of 40, 52, 56, 108 and 124 bytes with their bit masks.
#pragma once

#include <array>
#include <cstdint>

#include "bmp/stream/wide/wide_input.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

enum class HeaderKind { kOs2Version1, kOs2Version2, kWindows };
enum class PixelCoding { kRows, kBitFields, kRunLengths8, kRunLengths4 };

// A colour channel of a bit-field pixel: the mask's lowest set bit and how many bits it spans.
struct BitField {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  unsigned bits = 0;
};

struct WideFormat {
  HeaderKind kind = HeaderKind::kWindows;
  std::uint32_t headerBytes = 0;  // biSize
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows, always positive
  bool topDown = false;
  std::int32_t fileDepth = 0;  // biBitCount: 1, 2, 4, 8, 16, 24 or 32
  PixelCoding coding = PixelCoding::kRows;
  std::uint32_t compression = 0;
  // Red, green, blue, alpha: the file's masks at biCompression 3 and 6 (alpha only where the
  // header or mask block carries one), else the depth's defaults.
  std::array<std::uint32_t, 4> masks = {0, 0, 0, 0};
  // Entries the file gives; those from paletteEntries up are black, the colour readers give an
  // index past the palette.
  std::array<PixelBgra, 256> palette{};
  std::int32_t paletteEntries = 0;
  std::int32_t xPixelsPerMeter = 0;
  std::int32_t yPixelsPerMeter = 0;
  std::int64_t pixelsStart = 0;  // file offset of the first pixel byte
};

// Reads the headers, masks and palette from the start of `input` and leaves it at the first
// pixel byte. Refuses with the reason (the wide statuses included) before anything the size
// of the picture is allocated: more than maxPixels pixels is kOverCallerPixelLimit.
LoadStatus ReadWideFormat(WideInput& input, std::int64_t maxPixels, WideFormat& format);

// Splits a mask into its shift and width; bits above the lowest run of ones are not counted.
BitField MakeBitField(std::uint32_t mask);

}  // namespace korvel::bmp_detail
