// WhitenFlatAreas on a BMP file's stored rows, one row at a time, from file bytes to file bytes.
// Rows are stored bottom-up and each pixel is compared with the pixel below it, which lies in
// the row stored just before; so a file can be whitened as it is read, holding only the row
// below. Every output row is byte for byte the row that loading the file, WhitenFlatAreas and
// SaveToFile write: at 16 bits words are re-encoded as 5-6-5, at 1, 4 and 8 bits each index is
// the nearest palette index of its pixel's colour.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp/codec/pixel_word16.hpp"
#include "korvel/image/pixel_bgra.hpp"
#include "ops/direct_pixel_whitening.hpp"
#include "ops/whitening_rule.hpp"

namespace korvel {

class RowWhitener {
 public:
  // bitDepth 1, 4, 8, 16, 24 or 32 and width at least 1, as a reader accepts them. `palette`:
  // the palette as loaded, 2^bitDepth entries, at 1, 4 and 8 bits. `masks`: red, green and blue,
  // the masks 16-bit words are read with. Each is read only at its depths.
  //
  // Works out once per file what each row needs: at 1, 4 and 8 bits a table over pairs of index
  // bytes. Throws std::bad_alloc when it cannot be allocated (64 KiB, and a few rows).
  RowWhitener(std::int32_t bitDepth, std::int32_t width, const PixelBgra* palette,
              const std::uint16_t* masks, std::int32_t threshold);

  std::int64_t RowLength() const { return rowLength_; }

  // Whitens the next stored row up, the bottom row first: `source` holds RowLength() bytes as
  // stored, or is nullptr for a row past the file's data (white, alpha 0); the first row past
  // the data ends it, so every later row is nullptr too. Writes RowLength() bytes to `target`,
  // with zero pad bytes and zero unused bits in a last index byte. `target` may not overlap
  // `source`.
  void WhitenRow(const std::uint8_t* source, std::uint8_t* target);

 private:
  void WhitenIndexed(const std::uint8_t* source, const std::uint8_t* below, std::uint8_t* target);
  void Whiten16(const std::uint8_t* source, std::uint8_t* target);
  void WhitenDirect(const std::uint8_t* source, const std::uint8_t* below, std::uint8_t* target);
  void WriteWhiteRow(std::uint8_t* target) const;

  // Column c of a stored 16-bit row as loading gives it, but for alpha.
  PixelBgra Decode16(const std::uint8_t* row, std::int32_t c) const;
  // Brightness of column c of a stored row, and its output written to target as it is or white.
  int BrightnessAt(const std::uint8_t* row, std::int32_t c) const;
  void WritePixel(const std::uint8_t* row, std::int32_t c, bool white, std::uint8_t* target) const;
  // The last column of a present row, whose below is as `last_` holds it.
  void WhitenLastColumn(const std::uint8_t* source, std::uint8_t* target);

  std::int32_t bitDepth_;
  std::int32_t width_;
  std::int64_t rowLength_;
  std::int32_t threshold_;

  // The stored row below as it was read or, at 16 bits, its brightness per pixel; valid once
  // haveBelow_ is set.
  std::vector<std::uint8_t> below_;
  std::vector<std::uint16_t> belowBrightness_;
  bool haveBelow_ = false;
  LastColumnBelow last_;  // the last column's pixel below, in both passes

  // 1, 4 and 8 bits. For each index: its brightness and the nearest index of its colour.
  int indexBrightness_[256] = {};
  std::uint8_t nearestIndex_[256] = {};
  std::uint8_t nearestWhite_ = 0;
  // pairTable_[source byte << 8 | byte below]: the output byte, each field whitened or not.
  std::vector<std::uint8_t> pairTable_;
  // The pairs of one row, source byte << 8 | byte below, before they are looked up.
  std::vector<std::uint16_t> pairs_;

  // 16 bits: the masks words are read with.
  bmp_detail::WordDecoder16 decoder_;

  // 16, 24 and 32 bits.
  DirectPixelLoops loops_;
};

}  // namespace korvel
