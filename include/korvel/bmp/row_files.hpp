// Reading and writing BMP files one row at a time, for pictures that do not fit in memory: each
// holds at most about 1 MiB of rows (or one row, when a row is longer), whatever the picture's
// size. Rows go bottom row first, as files store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/pixel_bgra.hpp"

namespace korvel {

// Reads any file that BitmapImage::Load accepts, under the same rules: rows past the end of short
// pixel data are white with alpha 0, except at 16 bits, where missing words repeat the last
// word that arrived.
class BmpRowReader {
 public:
  BmpRowReader();
  ~BmpRowReader();
  // A moved-from reader answers as one never opened until it is opened again.
  BmpRowReader(BmpRowReader&&) noexcept;
  BmpRowReader& operator=(BmpRowReader&&) noexcept;

  // The answer Load(path, options) would give, errno included; rows can be read only after
  // kLoaded.
  [[nodiscard]] LoadResult Open(const char* path, const ReadOptions& options = {});
  // The same from a file's bytes in memory, which must outlive the reader.
  [[nodiscard]] LoadStatus Open(const std::uint8_t* data, std::size_t size,
                                const ReadOptions& options = {});

  std::int32_t BitDepth() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t XPixelsPerMeter() const;  // as the file holds it, 0 included
  std::int32_t YPixelsPerMeter() const;
  // The palette entry a loaded image would hold; white with alpha 0 at 16, 24 and 32 bits.
  PixelBgra PaletteEntry(std::int32_t index) const;

  // The next row, bottom row first, into row[0 .. Width() - 1], as a loaded image holds it.
  // Answers false, writing white with alpha 0, for a row the file's data does not hold, and for
  // every row once a read has failed.
  bool ReadRow(PixelBgra* row);
  // Closes the file. kReadFailed with the errno when the system failed a read, so that the rows
  // after it were not the file's (short data is no failure); else kLoaded, or the answer of an
  // Open that failed.
  [[nodiscard]] LoadResult Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes a file as SaveToFile writes an image of the same depth, size, palette and resolution.
class BmpRowWriter {
 public:
  BmpRowWriter();
  ~BmpRowWriter();
  // A moved-from writer answers as one never opened until it is opened again.
  BmpRowWriter(BmpRowWriter&&) noexcept;
  BmpRowWriter& operator=(BmpRowWriter&&) noexcept;

  // Creates or truncates path and writes the headers and the palette. bitDepth is 1, 4, 8, 16,
  // 24 or 32; width and height are at least 1 and within kMaxPixels together. At 1, 4 and 8 bits
  // `palette` holds 2^bitDepth entries (the standard palette when null). A resolution of 0 is
  // written as 3780. kInvalidFormat refuses an argument before any file is created; kCannotOpen
  // carries the errno.
  [[nodiscard]] SaveResult Open(const char* path, std::int32_t bitDepth, std::int32_t width,
                                std::int32_t height, const PixelBgra* palette = nullptr,
                                std::int32_t xPixelsPerMeter = 0, std::int32_t yPixelsPerMeter = 0);
  // The same at an open stream's position. The stream stays the caller's: Close does not close
  // it, and bytes still buffered reach the file, or fail to, only when the caller closes it.
  [[nodiscard]] SaveResult Open(std::FILE* file, std::int32_t bitDepth, std::int32_t width,
                                std::int32_t height, const PixelBgra* palette = nullptr,
                                std::int32_t xPixelsPerMeter = 0, std::int32_t yPixelsPerMeter = 0);
  // The next row, bottom row first, from row[0 .. width - 1]; indexed depths write the nearest
  // palette index of each pixel. False once a write has failed.
  bool WriteRow(const PixelBgra* row);
  // Writes what is left and closes the file: kSaved, kWriteFailed with the errno of the first
  // failed write or of the close, or kIncomplete when fewer rows than the height were written.
  [[nodiscard]] SaveResult Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
