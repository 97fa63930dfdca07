// The row reader with a choice of formats. Strict reading is RowReader itself. Wide reading
// first asks RowReader: a file it accepts is read by it, row for row and byte for byte. Any
// other file is read again from its start by the wide header reader, and its pixels are turned
// into the stored rows of a depth the codec knows (1, 4, 8, 16, 24 or 32 bits), bottom row
// first, so that loading, whitening and writing need no second decoder:
// - top-down rows come from the file's end: a file that can seek is read a block of rows at a
//   time from the back; a pipe is held whole (within the pixel limit);
// - RLE8 and RLE4 rows become 8- and 4-bit rows; bottom-up streams decode as they arrive, top-down
//   ones are decoded whole first (one byte per pixel, within the pixel limit);
// - 32-bit bit fields become blue, green, red, alpha bytes; 16-bit ones keep their words and
//   masks, read as RowReader reads every 16-bit file (channels times 8);
// - 2-bit indices become 4-bit ones, with the 4-entry palette first in 16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "bmp/codec/row_codec.hpp"
#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/wide/bit_field_rows.hpp"
#include "bmp/stream/wide/run_lengths.hpp"
#include "bmp/stream/wide/wide_format.hpp"
#include "bmp/stream/wide/wide_input.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"

namespace korvel::bmp_detail {

class WideRowReader {
 public:
  WideRowReader() = default;
  // The run-length decoder reads through input_: the reader stays where it was made.
  WideRowReader(const WideRowReader&) = delete;
  WideRowReader& operator=(const WideRowReader&) = delete;

  // As RowReader::Open, under options: kStrict answers what RowReader answers.
  LoadStatus Open(const char* path, const ReadOptions& options = {});
  LoadStatus Open(const std::uint8_t* data, std::size_t size, const ReadOptions& options = {});

  // True when the rows come from RowReader unchanged (every file under kStrict).
  bool ReadsStrictly() const { return !wide_; }
  // The strict reader: its headers (also of a file it refused) and, when ReadsStrictly(), rows.
  const RowReader& Strict() const { return strict_; }
  // The wide description of a file read widely.
  const WideFormat& Format() const { return format_; }

  std::int32_t BitDepth() const { return wide_ ? depth_ : strict_.BitDepth(); }
  std::int32_t Width() const { return wide_ ? format_.width : strict_.Width(); }
  std::int32_t Height() const { return wide_ ? format_.height : strict_.Height(); }
  std::int32_t XPixelsPerMeter() const {
    return wide_ ? format_.xPixelsPerMeter : strict_.XPixelsPerMeter();
  }
  std::int32_t YPixelsPerMeter() const {
    return wide_ ? format_.yPixelsPerMeter : strict_.YPixelsPerMeter();
  }
  const std::array<PixelBgra, 256>& Palette() const { return wide_ ? palette_ : strict_.Palette(); }
  const std::uint16_t* Masks() const { return wide_ ? masks_ : strict_.Masks(); }
  std::FILE* SourceFile() const { return strict_.SourceFile(); }
  // As RowReader::Error: the errno of a failed open or of the first read the system failed.
  int Error() const { return strict_.Error() != 0 ? strict_.Error() : input_.Error(); }
  std::int64_t RowLength() const { return wide_ ? rowLength_ : strict_.RowLength(); }
  // A 32-bit file read widely whose bit fields include alpha: its pixels carry transparency.
  bool HasAlphaMask() const {
    return wide_ && format_.fileDepth == 32 && format_.coding == PixelCoding::kBitFields &&
           format_.masks[3] != 0;
  }

  // As RowReader's: stored rows of BitDepth(), bottom row first, valid until the next call.
  const std::uint8_t* NextFileRow();
  const std::uint8_t* NextFileRows(std::int32_t most, std::int32_t* count);
  RowDecoder& Decoder() { return wide_ ? *decoder_ : strict_.Decoder(); }
  bool NextRow(PixelBgra* out);

 private:
  LoadStatus OpenWide(std::int64_t maxPixels);
  // The next stored row, bottom first, into out; false once the data has ended.
  bool ProduceRow(std::uint8_t* out);
  // The file's bytes of stored row `index` (0 the top row) of a top-down file.
  const std::uint8_t* TopDownFileRow(std::int32_t index);
  void ToStoredRow(const std::uint8_t* fileRow, std::uint8_t* out) const;
  void IndicesToStoredRow(const std::uint8_t* indices, std::uint8_t* out) const;

  RowReader strict_;
  bool wide_ = false;
  WideInput input_;
  WideFormat format_;
  std::int32_t depth_ = 0;
  std::array<PixelBgra, 256> palette_{};
  std::uint16_t masks_[3] = {0, 0, 0};
  std::int64_t rowLength_ = 0;      // stored rows handed out
  std::int64_t fileRowLength_ = 0;  // rows as the file holds them (uncompressed)
  std::optional<RowDecoder> decoder_;
  std::optional<BitFieldRows32> bitFields_;
  std::optional<RunLengthDecoder> runLengths_;

  std::unique_ptr<std::uint8_t[]> block_;  // stored rows handed out
  std::int32_t blockRows_ = 0, rowsInBlock_ = 0, nextInBlock_ = 0, rowsLeft_ = 0;
  bool ended_ = false;
  // File rows: one row, a block of top-down rows read from the back, or a whole top-down
  // picture (a pipe's rows, or run-length indices).
  std::unique_ptr<std::uint8_t[]> fileRows_;
  bool wholePicture_ = false;
  std::int32_t chunkFirst_ = 0, chunkRows_ = 0;  // top-down rows in fileRows_
  std::int32_t nextStored_ = 0;                  // stored index of the next row handed out
};

}  // namespace korvel::bmp_detail
