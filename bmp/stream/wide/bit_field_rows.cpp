#include "bmp/stream/wide/bit_field_rows.hpp"

namespace korvel::bmp_detail {

std::uint8_t WidenChannel(std::uint32_t value, unsigned bits) {
  if (bits == 0) return 0;
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  std::uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += int(bits)) wide |= (value << (8 - bits)) >> filled;
  return static_cast<std::uint8_t>(wide);
}

std::uint8_t NarrowChannel(std::uint32_t value, unsigned bits) {
  if (bits == 0) return 0;
  if (bits == 8) return static_cast<std::uint8_t>(value);
  const std::uint32_t top16 = bits <= 16 ? value << (16 - bits) : value >> (bits - 16);
  return static_cast<std::uint8_t>(top16 / 257);
}

BitFieldRows32::BitFieldRows32(const std::array<std::uint32_t, 4>& masks) {
  for (std::size_t i = 0; i < 4; ++i) fields_[i] = MakeBitField(masks[i]);
  // Where peers disagree: stb_image and Pillow refuse a file with a colour channel wider than
  // 8 bits, and ImageMagick reads it; its colours are followed for such a file, and the bit
  // repetition of stb_image and Pillow (which gives full white for full fields) for the others.
  for (std::size_t i = 0; i < 3; ++i) wideChannels_ |= fields_[i].bits > 8;
}

void BitFieldRows32::Convert(const std::uint8_t* fileRow, std::int32_t width,
                             std::uint8_t* storedRow) const {
  const auto channel = [](std::uint32_t word, const BitField& field) {
    const auto low = static_cast<std::uint32_t>((std::uint64_t{1} << field.bits) - 1);
    return WidenChannel((word & field.mask) >> field.shift & low, field.bits);
  };
  const auto narrowed = [](std::uint32_t word, const BitField& field) {
    const auto low = static_cast<std::uint32_t>((std::uint64_t{1} << field.bits) - 1);
    return NarrowChannel((word & field.mask) >> field.shift & low, field.bits);
  };
  const bool opaque = fields_[3].mask == 0;
  for (std::int32_t c = 0; c < width; ++c, fileRow += 4, storedRow += 4) {
    const std::uint32_t word = std::uint32_t{fileRow[0]} | std::uint32_t{fileRow[1]} << 8 |
                               std::uint32_t{fileRow[2]} << 16 | std::uint32_t{fileRow[3]} << 24;
    for (std::size_t i = 0; i < 3; ++i) {
      storedRow[2 - i] = wideChannels_ ? narrowed(word, fields_[i]) : channel(word, fields_[i]);
    }
    storedRow[3] = opaque ? 255 : channel(word, fields_[3]);
  }
}

}  // namespace korvel::bmp_detail
