// Reads a BMP file row by row, bottom row first as the file stores them, holding one block of
// rows (at most 32 rows and about 1 MiB, unless one row alone is longer).
//
// Open reads and checks both headers (the LoadStatus reasons in the loader's order), reads the
// palette, then moves to the first row without a buffer the size of the stretch before it.
// Rows then come raw (NextFileRow) or decoded (NextRow). The rules for short data:
// - at 1, 4, 8, 24 and 32 bits the first incomplete row ends the data: it and every later row
//   answer nullptr (decoded: white with alpha 0), as the rows a loaded picture never receives;
// - at 16 bits a row is always handed out: words that never arrive repeat the last whole word
//   received (0 before any), so a partial row keeps the words that did arrive.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "bmp/codec/row_codec.hpp"
#include "bmp/stream/byte_source.hpp"
#include "korvel/bmp/headers.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/limits.hpp"
#include "korvel/image/pixel_bgra.hpp"

namespace korvel::bmp_detail {

class RowReader {
 public:
  // kLoaded when the rows can be read. A refusal after the headers were read (any reason but
  // kCannotOpen, kNotBmp, kTruncatedHeader and kReadFailed) leaves them readable through Info().
  // A picture of more than options.maxPixels pixels is refused (kOverCallerPixelLimit) after the
  // headers and before the row buffer; kOutOfMemory when the row buffer cannot be allocated.
  // Error() holds the errno of kCannotOpen and kReadFailed.
  LoadStatus Open(const char* path, const ReadOptions& options = {});
  // The same from data[0 .. size - 1], which must outlive the reader.
  LoadStatus Open(const std::uint8_t* data, std::size_t size, const ReadOptions& options = {});
  // The pixel part of a 16-bit file whose headers were read elsewhere: `file` stands just after
  // the 54 bytes of headers; reads the mask block at biCompression 3, skips `skip` bytes, and
  // leaves the rows to NextFileRow and NextRow. The stream stays the caller's.
  void StartPixels16(std::FILE* file, std::int32_t width, std::int32_t height,
                     std::uint32_t biCompression, std::int32_t skip);

  const FileHeader& File() const { return fileHeader_; }
  const InfoHeader& Info() const { return info_; }
  std::int32_t BitDepth() const { return info_.biBitCount; }
  std::int32_t Width() const { return info_.biWidth; }
  std::int32_t Height() const { return info_.biHeight; }
  std::uint32_t Compression() const { return info_.biCompression; }
  std::int32_t XPixelsPerMeter() const { return info_.biXPelsPerMeter; }
  std::int32_t YPixelsPerMeter() const { return info_.biYPelsPerMeter; }
  // The palette as a loaded image holds it: at 1, 4 and 8 bits the standard palette of the
  // depth, overwritten by the entries the file delivers, white with alpha 0 from the entry count
  // of the layout up. All 256 entries exist; those from 2^depth up are white with alpha 0.
  const std::array<PixelBgra, 256>& Palette() const { return palette_; }
  // Red, green, blue: the file's at biCompression 3, else 5-5-5.
  const std::uint16_t* Masks() const { return masks_; }
  // The file read from, or nullptr when reading memory: to tell whether another name reaches it.
  std::FILE* SourceFile() const { return source_.File(); }
  // The errno of a failed open, or of the first read the system failed (EIO when it gave none);
  // 0 when neither happened. A read that fails ends the data as its end would: the caller tells
  // the two apart by this, and a failed read is a failure, never short data.
  int Error() const { return openError_ != 0 ? openError_ : source_.Error(); }
  // Bytes of one stored row, pad bytes included.
  std::int64_t RowLength() const { return rowLength_; }

  // The next stored row, RowLength() bytes that stay valid until the next call, or nullptr once
  // the data has ended (never at 16 bits) or every row was handed out.
  const std::uint8_t* NextFileRow();
  // The next *count stored rows (1 to `most`), RowLength() bytes apart, bottom row first, valid
  // until the next call; nullptr with *count 0 where NextFileRow would answer nullptr.
  const std::uint8_t* NextFileRows(std::int32_t most, std::int32_t* count);
  // The decoder of this file's rows, as NextRow uses it.
  const RowDecoder& Decoder() const { return *decoder_; }
  RowDecoder& Decoder() { return *decoder_; }
  // The next row decoded into out[0 .. Width() - 1], as a loaded picture holds it. Answers false,
  // and writes white with alpha 0, for a row the data does not hold.
  bool NextRow(PixelBgra* out);

 private:
  LoadStatus ReadHeadersAndPalette(std::int64_t maxPixels = kMaxPixels);
  void ReadMasksAndSkip(std::uint32_t biCompression, std::int32_t skip);
  bool PrepareRows();
  // Reads the next block of rows in one read, straight into block_.
  void FillBlock();

  ByteSource source_;
  int openError_ = 0;
  FileHeader fileHeader_;
  InfoHeader info_;
  std::array<PixelBgra, 256> palette_;
  std::uint16_t masks_[3] = {kDefaultMasks16[0], kDefaultMasks16[1], kDefaultMasks16[2]};
  std::int64_t rowLength_ = 0;
  // Rows are read a block at a time: one large read costs less than a read per row and goes
  // from the system straight into this buffer.
  std::unique_ptr<std::uint8_t[]> block_;
  std::int32_t blockRows_ = 0;    // room, in rows
  std::int32_t rowsInBlock_ = 0;  // rows of the block that hold data
  std::int32_t nextInBlock_ = 0;
  std::optional<RowDecoder> decoder_;
  std::int32_t rowsLeft_ = 0;  // rows not yet handed out
  bool ended_ = true;
  std::uint16_t lastWord_ = 0;  // 16 bits: the last whole word received
};

// NextRow of every row reader (the strict one and the wide one): the next stored row decoded
// into out[0 .. Width() - 1], or white with alpha 0 and false for a row the data does not hold.
template <typename Reader>
bool DecodeNextRow(Reader& reader, PixelBgra* out) {
  const std::uint8_t* bytes = reader.NextFileRow();
  if (bytes == nullptr) {
    std::fill_n(out, reader.Width(), kWhite);
    return false;
  }
  reader.Decoder().Decode(bytes, out);
  return true;
}

}  // namespace korvel::bmp_detail
