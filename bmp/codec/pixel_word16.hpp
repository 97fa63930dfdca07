// 16-bit pixel words: three masks share the word's bits among red, green and blue. Words are
// read with the file's masks (or 5-5-5 without them) and always written as 5-6-5.
#pragma once

#include <cstdint>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

// Masks of a 16-bit file without a mask block (biCompression 0): red, green, blue, 5-5-5.
inline constexpr std::uint16_t kDefaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};
// Masks always written: red, green, blue, 5-6-5.
inline constexpr std::uint16_t kWrittenMasks16[3] = {0xF800, 0x07E0, 0x001F};

// Turns words into pixels through the masks red, green, blue, used as the file gives them: an
// empty mask gives 0, overlapping masks share bits, and a mask wider than 5 bits is shifted
// down until it is 31 or less, so its low bits are dropped.
class WordDecoder16 {
 public:
  explicit WordDecoder16(const std::uint16_t masks[3])
      : red_(MakeChannel(masks[0])), green_(MakeChannel(masks[1])), blue_(MakeChannel(masks[2])) {}

  // Sets blue, green and red; alpha keeps its value.
  void Decode(std::uint16_t word, PixelBgra& p) const {
    p.red = Extract(word, red_);
    p.green = Extract(word, green_);
    p.blue = Extract(word, blue_);
  }

 private:
  struct Channel {
    std::uint16_t mask;
    unsigned shift;
  };
  static Channel MakeChannel(std::uint16_t mask) {
    Channel channel{mask, 0};
    for (unsigned m = mask; m > 31; m >>= 1) ++channel.shift;
    return channel;
  }
  // At most 31 x 8 = 248: the shifted field never exceeds 31.
  static std::uint8_t Extract(std::uint16_t word, Channel channel) {
    return static_cast<std::uint8_t>(((word & channel.mask) >> channel.shift) * 8);
  }

  Channel red_, green_, blue_;
};

// The 5-6-5 word of a pixel: the top 5 bits of red, 6 of green and 5 of blue; alpha is dropped.
inline std::uint16_t EncodeWord565(PixelBgra p) {
  return static_cast<std::uint16_t>(((p.red >> 3) * 64u + (p.green >> 2)) * 32u + (p.blue >> 3));
}

// One row of `width` little-endian words. KeepAlpha leaves each out pixel's alpha as it was,
// otherwise it becomes 0, the alpha a loaded 16-bit picture has.
template <bool KeepAlpha>
void DecodeRow16(const std::uint8_t* bytes, std::int32_t width, const WordDecoder16& decoder,
                 PixelBgra* out) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 2) {
    if (!KeepAlpha) out[c].alpha = 0;
    decoder.Decode(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8), out[c]);
  }
}

inline void EncodeRow16(const PixelBgra* pixels, std::int32_t width, std::uint8_t* bytes) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 2) {
    const std::uint16_t word = EncodeWord565(pixels[c]);
    bytes[0] = static_cast<std::uint8_t>(word);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
  }
}

}  // namespace korvel::bmp_detail
