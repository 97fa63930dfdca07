// Writes a BMP file row by row, bottom row first, holding one block of rows (at most 32 rows and
// about 1 MiB, unless one row alone is longer).
//
// Open writes both headers (double-precision size fields, 3780 for an unset resolution), then
// the palette (all 2^depth entries, alpha as the fourth byte) or the 5-6-5 mask block at 16 bits.
// Rows follow as stored bytes (WriteFileRow) or as pixels (WriteRow); they reach the file a block
// at a time, so a row's answer is false only once a block written before it failed. After the
// first failed write nothing more is written; Close answers false when any write or the close
// failed, and Error() keeps the errno of the first failure.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bmp/codec/strided_pixels.hpp"
#include "bmp/stream/byte_sink.hpp"
#include "image/palette_matcher.hpp"
#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

// What the headers and the colour block of a file say.
struct RowFormat {
  std::int32_t bitDepth = 24;        // 1, 4, 8, 16, 24 or 32
  std::int32_t width = 1;            // at least 1
  std::int32_t height = 1;           // at least 1
  std::int32_t xPixelsPerMeter = 0;  // 0 is written as 3780
  std::int32_t yPixelsPerMeter = 0;
  // At 1, 4 and 8 bits the first 2^bitDepth entries are written; rows given as pixels are
  // written as the index of the nearest of them.
  std::array<PixelBgra, 256> palette{};
  // 32 bits only: a 108-byte header whose bit masks include alpha (0xFF000000), where readers
  // look for transparency; without it alpha is the fourth byte of a plain 40-byte file, which
  // some readers ignore. For files read widely from a source with an alpha mask.
  bool alphaMask = false;
};

class RowWriter {
 public:
  // Opens path with "wb" and writes the headers and colour block. False when the file cannot be
  // opened; then nothing exists to close.
  [[nodiscard]] bool Open(const char* path, const RowFormat& format);
  // The same, at an open stream's position; the stream stays the caller's and Close does not
  // close it, so bytes still buffered reach the file, or fail to, only when the caller closes it.
  void Open(std::FILE* file, const RowFormat& format);
  // The same, appending to *out, which must outlive the writer.
  void Open(std::vector<std::uint8_t>* out, const RowFormat& format);
  // The pixel part of a 16-bit file whose headers were written elsewhere: the mask block, then
  // rows, at the stream's position. The stream stays the caller's; Close does not close it.
  void StartPixels16(std::FILE* file, std::int32_t width, std::int32_t height);

  std::int64_t RowLength() const { return rowLength_; }
  // Where the next row goes, RowLength() bytes: a row built there and then passed to
  // WriteFileRow is not copied. Null when the rows' memory could not be allocated.
  std::uint8_t* RowSlot();
  // RowLength() bytes as given: the caller supplies zero pad bytes.
  bool WriteFileRow(const std::uint8_t* bytes);
  // Room for the next *count rows (1 to `most`), RowLength() bytes apart, bottom row first, with
  // zero pad bytes; CommitRows(*count) writes them once filled. Null when the rows' memory could
  // not be allocated.
  std::uint8_t* RowSlots(std::int32_t most, std::int32_t* count);
  bool CommitRows(std::int32_t count);
  // Encodes pixels[0 .. count - 1] as columns first to first + count - 1 of the stored row at
  // `row`, as WriteRow does; first is a multiple of 8.
  void EncodeSpan(StridedPixels<const PixelBgra> pixels, std::int32_t first, std::int32_t count,
                  std::uint8_t* row);
  // pixels[0 .. width - 1] encoded at the file's depth, with zero pad bytes.
  bool WriteRow(const PixelBgra* pixels);
  [[nodiscard]] bool Close();
  int Error() const;

 private:
  // Both headers, the colour block, and the rows' memory.
  void WriteHeaders(const RowFormat& format);
  void WriteColorBlock();
  void PrepareRows();
  bool Flush();
  // The palette index of a pixel, for the row codec.
  auto IndexOfPixel() {
    return [matcher = matcher_.get()](PixelBgra p) { return matcher->IndexOf(p); };
  }

  ByteSink sink_;
  RowFormat format_;
  std::int64_t rowLength_ = 0;
  std::int64_t pixelBytes_ = 0;  // bytes of a row before its pad bytes
  // Rows are written a block at a time: one large write costs less than a write per row and
  // goes from this buffer straight to the system.
  std::unique_ptr<std::uint8_t[]> block_;
  std::int32_t blockRows_ = 0;  // room, in rows
  std::int32_t rowsInBlock_ = 0;
  std::unique_ptr<PaletteMatcher> matcher_;
  bool failed_ = false;  // the row buffer could not be allocated
};

}  // namespace korvel::bmp_detail
