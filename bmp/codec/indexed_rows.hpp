// 1-, 4- and 8-bit rows: each pixel is a palette index, packed from the most significant bit
// (at 4 bits the high nibble is the left pixel, at 1 bit bit 7 is the leftmost). The unfilled low
// bits of a last byte are written as 0 and ignored on reading; pad bytes are not touched. Pixels
// are a PixelBgra pointer or any view indexed like one (StridedPixels).
#pragma once

#include <cstdint>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

template <int Bits>
inline constexpr std::int64_t kIndicesPerByte = 8 / Bits;

// out[c] := table[index of column c]. The table has 256 entries, so every index a Bits-wide
// field holds is in bounds; entries the palette does not hold are white with alpha 0.
template <int Bits, typename Out>
void DecodeIndexedRow(const std::uint8_t* bytes, std::int32_t width, const PixelBgra* table,
                      Out out) {
  if (Bits == 8) {
    for (std::int32_t c = 0; c < width; ++c) out[c] = table[bytes[c]];
    return;
  }
  constexpr int kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  std::int32_t c = 0;
  for (; c + kPerByte <= width; c += kPerByte) {
    const unsigned byte = *bytes++;
    for (int k = 0; k < kPerByte; ++k) out[c + k] = table[(byte >> (8 - Bits * (k + 1))) & kMask];
  }
  for (int k = 0; c < width; ++c, ++k) out[c] = table[(*bytes >> (8 - Bits * (k + 1))) & kMask];
}

// Packs indexOf(pixels[c]) for c from 0 to width - 1 into the first bytes; a short last byte
// keeps zeros in its unused fields. Indices wider than Bits keep the low 8 bits of the byte sum,
// as packing by multiplication does.
template <int Bits, typename Pixels, typename IndexOf>
void EncodeIndexedRow(Pixels pixels, std::int32_t width, IndexOf&& indexOf, std::uint8_t* bytes) {
  constexpr int kPerByte = 8 / Bits;
  const auto field = [&](std::int32_t c, int k) {
    return unsigned{indexOf(pixels[c + k])} << (8 - Bits * (k + 1));
  };
  // Whole bytes first: a fixed count of fields per byte unrolls into fixed shifts.
  std::int32_t c = 0;
  for (; c + kPerByte <= width; c += kPerByte) {
    unsigned sum = 0;
    for (int k = 0; k < kPerByte; ++k) sum += field(c, k);
    *bytes++ = static_cast<std::uint8_t>(sum);
  }
  if (c == width) return;
  unsigned sum = 0;
  for (int k = 0; c + k < width; ++k) sum += field(c, k);
  *bytes = static_cast<std::uint8_t>(sum);
}

}  // namespace korvel::bmp_detail
