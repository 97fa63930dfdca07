// Reading and writing BMP files one row at a time, for pictures that do not fit in memory: each
// holds at most about 1 MiB of rows (or one row, when a row is longer), whatever the picture's
// size. Rows go bottom row first, as files store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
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

  // The answer Load would give; rows can be read only after kLoaded.
  [[nodiscard]] LoadStatus Open(const char* path);
  // The same from a file's bytes in memory, which must outlive the reader.
  [[nodiscard]] LoadStatus Open(const std::uint8_t* data, std::size_t size);
  // The same under options: Formats::kWide also reads top-down rows, RLE, bit fields, OS/2
  // headers and 2 bits per pixel (handed out as 4 bits), still bottom row first; a file the
  // strict reading accepts gives the same rows.
  [[nodiscard]] LoadStatus Open(const char* path, const ReadOptions& options);
  [[nodiscard]] LoadStatus Open(const std::uint8_t* data, std::size_t size,
                                const ReadOptions& options);

  std::int32_t BitDepth() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t XPixelsPerMeter() const;  // as the file holds it, 0 included
  std::int32_t YPixelsPerMeter() const;
  // The palette entry a loaded image would hold; white with alpha 0 at 16, 24 and 32 bits.
  PixelBgra PaletteEntry(std::int32_t index) const;

  // The next row, bottom row first, into row[0 .. Width() - 1], as a loaded image holds it.
  // Answers false, writing white with alpha 0, for a row the file's data does not hold.
  bool ReadRow(PixelBgra* row);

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
  // written as 3780. False when an argument is refused or the file cannot be opened.
  [[nodiscard]] bool Open(const char* path, std::int32_t bitDepth, std::int32_t width,
                          std::int32_t height, const PixelBgra* palette = nullptr,
                          std::int32_t xPixelsPerMeter = 0, std::int32_t yPixelsPerMeter = 0);
  // The next row, bottom row first, from row[0 .. width - 1]; indexed depths write the nearest
  // palette index of each pixel. False once a write has failed.
  bool WriteRow(const PixelBgra* row);
  // Writes what is left and closes the file. False when any write or the close failed, or when
  // fewer rows than the height were written.
  [[nodiscard]] bool Close();
  // The system's errno of the first failure, 0 when none.
  int Error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
