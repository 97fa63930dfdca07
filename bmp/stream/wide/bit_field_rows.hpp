// 32-bit bit-field pixels (biCompression 3 and 6) to the stored 32-bit rows the codec reads:
// blue, green, red, alpha bytes.
#pragma once

#include <array>
#include <cstdint>

#include "bmp/stream/wide/wide_format.hpp"

namespace korvel::bmp_detail {

class BitFieldRows32 {
 public:
  // masks: red, green, blue, alpha; an alpha mask of 0 makes every pixel opaque (255).
  explicit BitFieldRows32(const std::array<std::uint32_t, 4>& masks);
  // width pixels from `fileRow` (4 bytes each, little-endian) into `storedRow`; the two may be
  // the same buffer.
  void Convert(const std::uint8_t* fileRow, std::int32_t width, std::uint8_t* storedRow) const;

 private:
  std::array<BitField, 4> fields_;
  bool wideChannels_ = false;  // a colour channel of more than 8 bits
};

// A channel of `bits` bits (8 or fewer) widened to 8 by repeating its bits (a 5-bit 31 is 255,
// 16 is 132), as stb_image and Pillow widen it.
std::uint8_t WidenChannel(std::uint32_t value, unsigned bits);
// A channel of a file that has one of more than 8 bits, as ImageMagick reads such a file (the
// only one of the three peers that does): the field is placed at the top of 16 bits, whose
// value divided by 257 and rounded down is the channel. So a 10-bit 1023 is 254, not 255.
std::uint8_t NarrowChannel(std::uint32_t value, unsigned bits);

}  // namespace korvel::bmp_detail
