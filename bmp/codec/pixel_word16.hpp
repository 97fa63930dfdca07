// 16-bit pixel words: three masks share the word's bits among red, green and blue. Words are
// read with the file's masks (or 5-5-5 without them) and always written as 5-6-5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

// A word as it lies in a file: little-endian, byte 0 holds bits 0 to 7.
inline std::uint16_t LoadWord16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
inline void StoreWord16(std::uint8_t* at, std::uint16_t word) {
  at[0] = static_cast<std::uint8_t>(word);
  at[1] = static_cast<std::uint8_t>(word >> 8);
}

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
    std::uint16_t red, green, blue;
    Fields(word, red, green, blue);
    p.red = static_cast<std::uint8_t>(red * 8);
    p.green = static_cast<std::uint8_t>(green * 8);
    p.blue = static_cast<std::uint8_t>(blue * 8);
  }

  // Red, green and blue of a word before Decode multiplies them by 8: each 0 to 31, since the
  // shift leaves at most 31 of a mask, so a channel decodes to at most 248. `Words` is
  // std::uint16_t or a vector of them (a compiler vector extension), for loops on many words.
  // (Out parameters: a vector returned by value changes the ABI with the instruction set.)
  template <class Words>
  void Fields(const Words& words, Words& red, Words& green, Words& blue) const {
    red = static_cast<Words>((words & red_.mask) >> red_.shift);
    green = static_cast<Words>((words & green_.mask) >> green_.shift);
    blue = static_cast<Words>((words & blue_.mask) >> blue_.shift);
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

  Channel red_, green_, blue_;
};

// The 5-6-5 word of a pixel: the top 5 bits of red, 6 of green and 5 of blue; alpha is dropped.
constexpr std::uint16_t EncodeWord565(PixelBgra p) {
  return static_cast<std::uint16_t>(((p.red >> 3) * 64u + (p.green >> 2)) * 32u + (p.blue >> 3));
}

// What a decoded word is worth without decoding it, from its fields (WordDecoder16::Fields):
// decoding multiplies each field by 8, so the pixel's brightness (blue + green + red) is 8 times
// their sum, and its 5-6-5 word holds red and blue as they are and green times 2. `Words` is
// std::uint16_t or a vector of them, `Out` an int or the same vector (out parameters, as for
// Fields).
template <class Words, class Out>
void BrightnessOfFields(const Words& red, const Words& green, const Words& blue, Out& brightness) {
  brightness = static_cast<Out>((red + green + blue) << 3);
}
template <class Words, class Out>
void Word565OfFields(const Words& red, const Words& green, const Words& blue, Out& word) {
  word = static_cast<Out>(red << 11 | green << 6 | blue);
}

// One row of `width` little-endian words; pixels as in direct_rows.hpp. KeepAlpha leaves each out
// pixel's alpha as it was, otherwise it becomes 0, the alpha a loaded 16-bit picture has.
template <bool KeepAlpha, typename Out>
void DecodeRow16(const std::uint8_t* bytes, std::int32_t width, const WordDecoder16& decoder,
                 Out out) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 2) {
    if (!KeepAlpha) out[c].alpha = 0;
    decoder.Decode(LoadWord16(bytes), out[c]);
  }
}

// Every word's pixel, alpha 0, as DecodeRow16<false> makes it: a table that decodes a row with
// one look-up per word, for pictures with many more pixels than the table has entries.
class WordTable16 {
 public:
  static constexpr std::size_t kWords = std::size_t{1} << 16;
  // Empty when its 256 KiB cannot be allocated.
  explicit WordTable16(const WordDecoder16& decoder)
      : pixels_(new (std::nothrow) PixelBgra[kWords]) {
    if (!pixels_) return;
    for (std::size_t word = 0; word < kWords; ++word) {
      decoder.Decode(static_cast<std::uint16_t>(word), pixels_[word]);
    }
  }
  explicit operator bool() const { return pixels_ != nullptr; }

  template <typename Out>
  void DecodeRow(const std::uint8_t* bytes, std::int32_t width, Out out) const {
    for (std::int32_t c = 0; c < width; ++c, bytes += 2)
      out[c] = pixels_[std::size_t{bytes[0]} | std::size_t{bytes[1]} << 8];
  }

 private:
  std::unique_ptr<PixelBgra[]> pixels_;  // pixels start as 0: alpha stays 0
};

template <typename Pixels>
void EncodeRow16(Pixels pixels, std::int32_t width, std::uint8_t* bytes) {
  for (std::int32_t c = 0; c < width; ++c, bytes += 2) StoreWord16(bytes, EncodeWord565(pixels[c]));
}

}  // namespace korvel::bmp_detail
