#include "ops/row_whitener.hpp"

#include <cstring>

#include "bmp/pixel_word16.hpp"
#include "image/nearest_palette_index.hpp"
#include "korvel/bmp/headers.hpp"
#include "ops/whitening_rule.hpp"

namespace korvel {
namespace {

bool Indexed(std::int32_t bitDepth) {
  return bitDepth <= 8;
}

std::uint16_t Load16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void Store16(std::uint8_t* at, std::uint16_t word) {
  at[0] = static_cast<std::uint8_t>(word);
  at[1] = static_cast<std::uint8_t>(word >> 8);
}

// Where column c's index sits in an indexed row: byte and shift from the most significant end.
struct Field {
  std::size_t byte;
  unsigned shift;
};
Field FieldOf(std::int32_t bitDepth, std::int32_t c) {
  const std::int32_t perByte = 8 / bitDepth;
  return Field{std::size_t(c / perByte), unsigned(8 - bitDepth * (c % perByte + 1))};
}

const std::uint16_t kWhite565 = bmp_detail::EncodeWord565(kWhite);

}  // namespace

RowWhitener::RowWhitener(const RowFormat& format, std::int32_t threshold)
    : bitDepth_(format.bitDepth),
      width_(format.width),
      rowLength_(korvel::RowLength(format.bitDepth, format.width)),
      threshold_(threshold),
      below_(std::size_t(rowLength_)) {
  if (Indexed(bitDepth_)) {
    const std::int32_t count = std::int32_t{1} << bitDepth_;
    for (std::int32_t i = 0; i < count; ++i) {
      indexBrightness_[i] = Brightness(format.palette[i]);
      nearestIndex_[i] = NearestPaletteIndex(format.palette, count, format.palette[i]);
    }
    nearestWhite_ = NearestPaletteIndex(format.palette, count, kWhite);
    // Each field of a byte pair decides on its own, so one lookup gives a whole output byte.
    const unsigned fieldMask = unsigned(count - 1);
    pairTable_.resize(std::size_t{1} << 16);
    for (unsigned pair = 0; pair < pairTable_.size(); ++pair) {
      const unsigned sourceByte = pair >> 8, belowByte = pair & 0xFF;
      unsigned out = 0;
      for (unsigned shift = 0; shift < 8; shift += unsigned(bitDepth_)) {
        const unsigned index = sourceByte >> shift & fieldMask;
        const unsigned below = belowByte >> shift & fieldMask;
        const bool white = Whitens(indexBrightness_[index], indexBrightness_[below], threshold_);
        out |= unsigned{white ? nearestWhite_ : nearestIndex_[index]} << shift;
      }
      pairTable_[pair] = static_cast<std::uint8_t>(out);
    }
  } else if (bitDepth_ == 16) {
    const bmp_detail::WordDecoder16 decoder(format.masks);
    wordBrightness_.resize(std::size_t{1} << 16);
    word565_.resize(std::size_t{1} << 16);
    for (unsigned word = 0; word < wordBrightness_.size(); ++word) {
      PixelBgra p;
      decoder.Decode(static_cast<std::uint16_t>(word), p);
      wordBrightness_[word] = static_cast<std::uint16_t>(Brightness(p));
      word565_[word] = bmp_detail::EncodeWord565(p);
    }
  }
}

void RowWhitener::WhitenRow(const std::uint8_t* source, std::uint8_t* target) {
  // A row past the data is white and stays white, whatever lies below it.
  if (!source) return WriteWhiteRow(target);
  // The bottom row is compared with itself.
  const std::uint8_t* below = haveBelow_ ? below_.data() : source;
  if (Indexed(bitDepth_)) {
    WhitenIndexed(source, below, target);
  } else if (bitDepth_ == 16) {
    Whiten16(source, below, target);
  } else if (bitDepth_ == 24) {
    WhitenDirect<3>(source, below, target);
  } else {
    WhitenDirect<4>(source, below, target);
  }
  WhitenLastColumn(source, target);
  std::memcpy(below_.data(), source, below_.size());
  haveBelow_ = true;
}

void RowWhitener::WhitenIndexed(const std::uint8_t* source, const std::uint8_t* below,
                                std::uint8_t* target) {
  const std::size_t dataBytes = (std::size_t(width_) * std::size_t(bitDepth_) + 7) / 8;
  const std::uint8_t* table = pairTable_.data();
  for (std::size_t k = 0; k < dataBytes; ++k) target[k] = table[source[k] << 8 | below[k]];
  // Fields past the last column come from whatever the source holds there: clear them.
  const unsigned usedBits =
      unsigned(std::size_t(width_) * std::size_t(bitDepth_) - (dataBytes - 1) * 8);
  target[dataBytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> usedBits);
  std::memset(target + dataBytes, 0, std::size_t(rowLength_) - dataBytes);
}

void RowWhitener::Whiten16(const std::uint8_t* source, const std::uint8_t* below,
                           std::uint8_t* target) {
  const std::uint16_t* brightness = wordBrightness_.data();
  const std::uint16_t* encoded = word565_.data();
  for (std::int32_t c = 0; c < width_; ++c) {
    const std::uint16_t word = Load16(source + 2 * c);
    const bool white = Whitens(brightness[word], brightness[Load16(below + 2 * c)], threshold_);
    Store16(target + 2 * c, white ? kWhite565 : encoded[word]);
  }
  std::memset(target + 2 * std::size_t(width_), 0,
              std::size_t(rowLength_) - 2 * std::size_t(width_));
}

template <int PixelBytes>
void RowWhitener::WhitenDirect(const std::uint8_t* source, const std::uint8_t* below,
                               std::uint8_t* target) {
  const std::size_t dataBytes = std::size_t(width_) * PixelBytes;
  for (std::size_t at = 0; at < dataBytes; at += PixelBytes) {
    const int brightness = source[at] + source[at + 1] + source[at + 2];
    const int belowBrightness = below[at] + below[at + 1] + below[at + 2];
    const bool white = Whitens(brightness, belowBrightness, threshold_);
    for (int i = 0; i < 3; ++i) target[at + i] = white ? 255 : source[at + i];
    if (PixelBytes == 4) target[at + 3] = source[at + 3];  // alpha is never whitened
  }
  std::memset(target + dataBytes, 0, std::size_t(rowLength_) - dataBytes);
}

void RowWhitener::WriteWhiteRow(std::uint8_t* target) const {
  std::memset(target, 0, std::size_t(rowLength_));
  for (std::int32_t c = 0; c < width_; ++c) {
    if (Indexed(bitDepth_)) {
      const Field field = FieldOf(bitDepth_, c);
      target[field.byte] =
          static_cast<std::uint8_t>(target[field.byte] | nearestWhite_ << field.shift);
    } else if (bitDepth_ == 16) {
      Store16(target + 2 * c, kWhite565);
    } else {
      std::memset(target + std::size_t(c) * std::size_t(bitDepth_ / 8), 255, 3);  // alpha 0
    }
  }
}

int RowWhitener::BrightnessAt(const std::uint8_t* row, std::int32_t c) const {
  if (Indexed(bitDepth_)) {
    const Field field = FieldOf(bitDepth_, c);
    return indexBrightness_[(row[field.byte] >> field.shift) & ((1u << bitDepth_) - 1)];
  }
  if (bitDepth_ == 16) return wordBrightness_[Load16(row + 2 * c)];
  const std::uint8_t* p = row + std::size_t(c) * std::size_t(bitDepth_ / 8);
  return p[0] + p[1] + p[2];
}

void RowWhitener::WritePixel(const std::uint8_t* row, std::int32_t c, bool white,
                             std::uint8_t* target) const {
  if (Indexed(bitDepth_)) {
    const Field field = FieldOf(bitDepth_, c);
    const unsigned mask = (1u << bitDepth_) - 1;
    const unsigned index = (row[field.byte] >> field.shift) & mask;
    const unsigned out = white ? nearestWhite_ : nearestIndex_[index];
    target[field.byte] = static_cast<std::uint8_t>((target[field.byte] & ~(mask << field.shift)) |
                                                   out << field.shift);
  } else if (bitDepth_ == 16) {
    const std::uint16_t word = Load16(row + 2 * c);
    Store16(target + 2 * c, white ? kWhite565 : word565_[word]);
  } else {
    const std::size_t at = std::size_t(c) * std::size_t(bitDepth_ / 8);
    for (int i = 0; i < 3; ++i) target[at + i] = white ? 255 : row[at + i];
    if (bitDepth_ == 32) target[at + 3] = row[at + 3];
  }
}

void RowWhitener::WhitenLastColumn(const std::uint8_t* source, std::uint8_t* target) {
  const std::int32_t c = width_ - 1;
  const int brightness = BrightnessAt(source, c);
  // The bottom row's pixel is its own below in both passes.
  const LastColumn below = haveBelow_ ? last_ : LastColumn{brightness, brightness};
  const bool firstPass = Whitens(brightness, below.original, threshold_);
  const bool white = firstPass || Whitens(brightness, below.afterFirstPass, threshold_);
  WritePixel(source, c, white, target);
  last_ = LastColumn{brightness, firstPass ? kWhiteBrightness : brightness};
}

}  // namespace korvel
