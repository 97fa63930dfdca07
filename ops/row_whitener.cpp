/*
 * Produces each stored BMP row's output bytes, comparing each pixel with the one in the row read
 * before it. The constructor prepares per-depth state. At 1, 4 and 8 bits, it builds each palette
 * entry's brightness and nearest index, plus a 65,536-entry table from a source byte and its below
 * byte to an output byte. At 16 bits, it sets up a word decoder for the given masks. WhitenRow
 * dispatches on depth to the table walk, the 16-bit loop or the 24- and 32-bit loops. It then
 * rewrites the last column by its own rule and keeps what the next row needs as its below.
 */
#include "ops/row_whitener.hpp"

#include <cstring>

#include "bmp/codec/pixel_word16.hpp"
#include "image/nearest_palette_index.hpp"
#include "korvel/bmp/headers.hpp"
#include "korvel/image/bit_depths.hpp"
#include "ops/direct_pixel_whitening.hpp"
#include "ops/whitening_rule.hpp"

namespace korvel {
namespace {

// Where column c's index sits in an indexed row: byte and shift from the most significant end.
struct Field {
  std::size_t byte;
  unsigned shift;
};
// Fields are filled from the most significant bit. At 4 bits, column 3 is in byte 1 with shift 8 −
// 4 × 2 = 0. At 1 bit, column 0 is byte 0 with shift 7. At 8 bits, column c is byte c with shift
// 0.
Field FieldOf(std::int32_t bitDepth, std::int32_t c) {
  const std::int32_t perByte = 8 / bitDepth;
  return Field{std::size_t(c / perByte), unsigned(8 - bitDepth * (c % perByte + 1))};
}

}  // namespace

RowWhitener::RowWhitener(std::int32_t bitDepth, std::int32_t width, const PixelBgra* palette,
                         const std::uint16_t* masks, std::int32_t threshold)
    : bitDepth_(bitDepth),
      width_(width),
      rowLength_(korvel::RowLength(bitDepth, width)),
      threshold_(threshold),
      below_(bitDepth == 16 ? 0 : std::size_t(rowLength_)),
      belowBrightness_(bitDepth == 16 ? std::size_t(width) : 0),
      decoder_(bitDepth == 16 ? masks : bmp_detail::kDefaultMasks16),
      loops_(ChooseDirectPixelLoops()) {
  if (IsIndexedDepth(bitDepth_)) {
    // 2, 16 or 256 entries, all of which fit the 256-slot tables.
    const std::int32_t count = std::int32_t{1} << bitDepth_;
    for (std::int32_t i = 0; i < count; ++i) {
      indexBrightness_[i] = Brightness(palette[i]);
      // A pixel left as it is still gets the nearest index of its own colour, so its output
      // matches what loading and saving write.
      nearestIndex_[i] = NearestPaletteIndex(palette, count, palette[i]);
    }
    nearestWhite_ = NearestPaletteIndex(palette, count, kWhite);
    // Each field decides on its own, so a table over byte pairs gives whole output bytes. Below
    // 8 bits it is put together from a table over nibble pairs, 256 entries instead of 65536.
    const auto fields = [this](unsigned sourceBits, unsigned belowBits, unsigned bits) {
      const unsigned fieldMask = (1u << bitDepth_) - 1;
      unsigned out = 0;
      for (unsigned shift = 0; shift < bits; shift += unsigned(bitDepth_)) {
        const unsigned index = sourceBits >> shift & fieldMask;
        const unsigned below = belowBits >> shift & fieldMask;
        const bool white = Whitens(indexBrightness_[index], indexBrightness_[below], threshold_);
        out |= unsigned{white ? nearestWhite_ : nearestIndex_[index]} << shift;
      }
      return out;
    };
    unsigned nibblePairs[256];
    // Entry (source nibble << 4 | below nibble) gives the output nibble. It is used only below 8
    // bits; at 1 bit a nibble holds four fields and at 4 bits one.
    for (unsigned pair = 0; pair < 256; ++pair) nibblePairs[pair] = fields(pair >> 4, pair & 15, 4);
    pairTable_.resize(std::size_t{1} << 16);
    // One slot per data byte: ceil(width × bitDepth / 8), so width 10 at 1 bit needs 2.
    pairs_.resize((std::size_t(width_) * std::size_t(bitDepth_) + 7) / 8);
    for (unsigned pair = 0; pair < pairTable_.size(); ++pair) {
      const unsigned sourceByte = pair >> 8, belowByte = pair & 0xFF;
      // At 4 bits, the pair (0x3A, 0x5C) takes its high output nibble from nibblePairs[0x35] and
      // its low one from nibblePairs[0xAC].
      const unsigned out = bitDepth_ == 8
                               ? fields(sourceByte, belowByte, 8)
                               : nibblePairs[(sourceByte >> 4) << 4 | belowByte >> 4] << 4 |
                                     nibblePairs[(sourceByte & 15) << 4 | (belowByte & 15)];
      pairTable_[pair] = static_cast<std::uint8_t>(out);
    }
  }
}

void RowWhitener::WhitenRow(const std::uint8_t* source, std::uint8_t* target) {
  // A row past the data is white and stays white, whatever lies below it.
  if (!source) return WriteWhiteRow(target);
  if (bitDepth_ == 16) {
    Whiten16(source, target);
  } else {
    // Until a row has been seen, BelowOrSelf is given null for the row below.
    const std::uint8_t* below = BelowOrSelf(source, haveBelow_ ? below_.data() : nullptr);
    if (IsIndexedDepth(bitDepth_)) {
      WhitenIndexed(source, below, target);
    } else {
      WhitenDirect(source, below, target);
    }
    // Saves the unwhitened source, so the next row is compared with stored pixels, not whitened
    // ones.
    std::memcpy(below_.data(), source, below_.size());
  }
  // Runs after the bulk loops and rewrites column width − 1 alone. At indexed depths, WritePixel
  // keeps the other fields in the same byte.
  WhitenLastColumn(source, target);
  // Set only after WhitenLastColumn, which reads it to seed last_ on the first present row.
  haveBelow_ = true;
}

void RowWhitener::WhitenIndexed(const std::uint8_t* source, const std::uint8_t* below,
                                std::uint8_t* target) {
  const std::size_t dataBytes = (std::size_t(width_) * std::size_t(bitDepth_) + 7) / 8;
  // The pairs first, a whole vector of bytes at a time; then the lookups, four at a time, with
  // nothing else in the loop: together 1.7 times as fast as one loop doing both.
  std::uint16_t* pairs = pairs_.data();
  // Builds every key first, so the lookup loop below does nothing but table reads.
  for (std::size_t k = 0; k < dataBytes; ++k) {
    pairs[k] = static_cast<std::uint16_t>(source[k] << 8 | below[k]);
  }
  const std::uint8_t* table = pairTable_.data();
  std::size_t k = 0;
  for (; k + 4 <= dataBytes; k += 4) {
    target[k] = table[pairs[k]];
    target[k + 1] = table[pairs[k + 1]];
    target[k + 2] = table[pairs[k + 2]];
    target[k + 3] = table[pairs[k + 3]];
  }
  for (; k < dataBytes; ++k) target[k] = table[pairs[k]];
  // Fields past the last column come from whatever the source holds there: clear them.
  const unsigned usedBits =
      unsigned(std::size_t(width_) * std::size_t(bitDepth_) - (dataBytes - 1) * 8);
  target[dataBytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> usedBits);
  std::memset(target + dataBytes, 0, std::size_t(rowLength_) - dataBytes);
}

void RowWhitener::Whiten16(const std::uint8_t* source, std::uint8_t* target) {
  const std::size_t width = std::size_t(width_);
  // At 16 bits the row below is held as one brightness per pixel; this fills it from the bottom
  // row itself before the loop.
  if (!haveBelow_) {  // the bottom row is compared with itself
    for (std::int32_t c = 0; c < width_; ++c) {
      belowBrightness_[std::size_t(c)] = static_cast<std::uint16_t>(BrightnessAt(source, c));
    }
  }
  loops_.pixels16(source, belowBrightness_.data(), target, width, decoder_, threshold_);
  // Zeroes the pad bytes after the 2 × width data bytes.
  std::memset(target + 2 * width, 0, std::size_t(rowLength_) - 2 * width);
}

void RowWhitener::WhitenDirect(const std::uint8_t* source, const std::uint8_t* below,
                               std::uint8_t* target) {
  const auto pixels = bitDepth_ == 24 ? loops_.pixels24 : loops_.pixels32;
  pixels(source, below, target, std::size_t(width_), threshold_);
  const std::size_t dataBytes = std::size_t(width_) * std::size_t(bitDepth_ / 8);
  std::memset(target + dataBytes, 0, std::size_t(rowLength_) - dataBytes);
}

void RowWhitener::WriteWhiteRow(std::uint8_t* target) const {
  // Zeroing the whole row first gives zero pad bytes and unused bits, and lets index fields be
  // ORed in without masking.
  std::memset(target, 0, std::size_t(rowLength_));
  for (std::int32_t c = 0; c < width_; ++c) {
    if (IsIndexedDepth(bitDepth_)) {
      const Field field = FieldOf(bitDepth_, c);
      target[field.byte] =
          static_cast<std::uint8_t>(target[field.byte] | nearestWhite_ << field.shift);
    } else if (bitDepth_ == 16) {
      bmp_detail::StoreWord16(target + 2 * c, kWhiteWord565);
    } else {
      // The pixel bytes are already zero here, so WhitenStored works on a blank pixel.
      WhitenStored(target + std::size_t(c) * std::size_t(bitDepth_ / 8));  // alpha 0
    }
  }
}

PixelBgra RowWhitener::Decode16(const std::uint8_t* row, std::int32_t c) const {
  PixelBgra p{};
  decoder_.Decode(bmp_detail::LoadWord16(row + 2 * c), p);
  return p;
}

// Indexed pixels use the palette entry's brightness. 16-bit pixels are decoded first. 24- and
// 32-bit pixels sum their first three bytes, giving 0 .. 765.
int RowWhitener::BrightnessAt(const std::uint8_t* row, std::int32_t c) const {
  if (IsIndexedDepth(bitDepth_)) {
    const Field field = FieldOf(bitDepth_, c);
    return indexBrightness_[(row[field.byte] >> field.shift) & ((1u << bitDepth_) - 1)];
  }
  if (bitDepth_ == 16) return Brightness(Decode16(row, c));
  const std::uint8_t* p = row + std::size_t(c) * std::size_t(bitDepth_ / 8);
  return p[0] + p[1] + p[2];
}

void RowWhitener::WritePixel(const std::uint8_t* row, std::int32_t c, bool white,
                             std::uint8_t* target) const {
  if (IsIndexedDepth(bitDepth_)) {
    const Field field = FieldOf(bitDepth_, c);
    const unsigned mask = (1u << bitDepth_) - 1;
    const unsigned index = (row[field.byte] >> field.shift) & mask;
    const unsigned out = white ? nearestWhite_ : nearestIndex_[index];
    // Clears the field's bits, then ORs in the chosen index.
    target[field.byte] = static_cast<std::uint8_t>((target[field.byte] & ~(mask << field.shift)) |
                                                   out << field.shift);
  } else if (bitDepth_ == 16) {
    bmp_detail::StoreWord16(target + 2 * c,
                            white ? kWhiteWord565 : bmp_detail::EncodeWord565(Decode16(row, c)));
  } else {
    const std::size_t at = std::size_t(c) * std::size_t(bitDepth_ / 8);
    // Copies the pixel's stored bytes, the fourth one too at 32 bits, before any whitening.
    std::memcpy(target + at, row + at, std::size_t(bitDepth_ / 8));
    if (white) WhitenStored(target + at);
  }
}

void RowWhitener::WhitenLastColumn(const std::uint8_t* source, std::uint8_t* target) {
  const std::int32_t c = width_ - 1;
  const int brightness = BrightnessAt(source, c);
  // With no row below, the bottom row's own last pixel seeds the last column's state.
  if (!haveBelow_) last_ = BottomOfLastColumn(brightness);
  WritePixel(source, c, WhitensInLastColumn(brightness, last_, threshold_), target);
}

}  // namespace korvel
