// One stored row of any depth to PixelBgra and back: the single codec that loading, saving, the
// row reader and writer and the one-row image operations share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "bmp/codec/direct_rows.hpp"
#include "bmp/codec/indexed_rows.hpp"
#include "bmp/codec/pixel_word16.hpp"
#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

// Decodes rows as a loaded picture holds them: alpha from the file at 32 bits, from the palette
// entry at 1, 4 and 8 bits, and 0 at 16 and 24 bits.
class RowDecoder {
 public:
  // palette: 256 entries, those beyond 2^depth white with alpha 0 (read at 1, 4, 8 bits only);
  // masks: red, green, blue (read at 16 bits only).
  RowDecoder(std::int32_t depth, std::int32_t width, const std::array<PixelBgra, 256>& palette,
             const std::uint16_t masks[3])
      : depth_(depth), width_(width), palette_(palette), words_(masks) {}

  // At 16 bits, decodes through a WordTable16 from now on: worth its cost for a picture of many
  // more than WordTable16::kWords pixels. Without memory for it, words are decoded one by one.
  void TabulateWords() {
    if (depth_ == 16) wordTable_.emplace(words_);
  }

  // bytes holds at least RowLength(depth, width) bytes; out has room for width pixels.
  void Decode(const std::uint8_t* bytes, PixelBgra* out) const {
    DecodeSpan(bytes, 0, width_, out);
  }

  // Columns first to first + count - 1 of the row at bytes into out[0 .. count - 1]. first is a
  // multiple of 8, so that the span starts on a byte at every depth. Out is a PixelBgra pointer
  // or StridedPixels<PixelBgra>.
  template <typename Out>
  void DecodeSpan(const std::uint8_t* bytes, std::int32_t first, std::int32_t count,
                  Out out) const {
    bytes += std::size_t(first) / 8 * std::size_t(depth_);
    switch (depth_) {
      case 1:
        return DecodeIndexedRow<1>(bytes, count, palette_.data(), out);
      case 4:
        return DecodeIndexedRow<4>(bytes, count, palette_.data(), out);
      case 8:
        return DecodeIndexedRow<8>(bytes, count, palette_.data(), out);
      case 16:
        if (wordTable_ && *wordTable_) return wordTable_->DecodeRow(bytes, count, out);
        return DecodeRow16<false>(bytes, count, words_, out);
      case 24:
        return DecodeRow24<false>(bytes, count, out);
      default:
        return DecodeRow32(bytes, count, out);
    }
  }

 private:
  std::int32_t depth_, width_;
  std::array<PixelBgra, 256> palette_;
  WordDecoder16 words_;
  std::optional<WordTable16> wordTable_;
};

// Encodes one row at `depth`: indexOf(pixel) gives the palette index at 1, 4 and 8 bits. Only
// pixel bytes are written; pad bytes, and the unused low bits of a last index byte, are zero in
// `bytes` already or become zero in that byte. Pixels is a const PixelBgra pointer or
// StridedPixels<const PixelBgra>.
template <typename Pixels, typename IndexOf>
void EncodeRow(std::int32_t depth, Pixels pixels, std::int32_t width, IndexOf&& indexOf,
               std::uint8_t* bytes) {
  switch (depth) {
    case 1:
      return EncodeIndexedRow<1>(pixels, width, indexOf, bytes);
    case 4:
      return EncodeIndexedRow<4>(pixels, width, indexOf, bytes);
    case 8:
      return EncodeIndexedRow<8>(pixels, width, indexOf, bytes);
    case 16:
      return EncodeRow16(pixels, width, bytes);
    case 24:
      return EncodeRow24(pixels, width, bytes);
    default:
      return EncodeRow32(pixels, width, bytes);
  }
}

}  // namespace korvel::bmp_detail
