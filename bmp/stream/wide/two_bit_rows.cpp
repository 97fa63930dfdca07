/*
 * Spreads 2-bit indices, leftmost in the high bits, into 4-bit nibbles, two to an output byte.
 */
#include "bmp/stream/wide/two_bit_rows.hpp"

namespace korvel::bmp_detail {

void WidenTwoBitRow(const std::uint8_t* fileRow, std::int32_t width, std::uint8_t* storedRow) {
  for (std::int32_t c = 0; c < width; ++c) {
    const unsigned index = fileRow[c / 4] >> (6 - 2 * (c % 4)) & 3u;
    std::uint8_t& out = storedRow[c / 2];
    // An even column overwrites the whole byte, so the odd column after it only ORs into a cleared
    // low nibble.
    out = static_cast<std::uint8_t>(c % 2 == 0 ? index << 4 : (out | index));
  }
}

}  // namespace korvel::bmp_detail
