// RLE8 and RLE4 (biCompression 1 and 2): a stream of runs and escapes, decoded one row at a time
// in stream order. Every escape is honoured: end of line, end of picture, delta, and absolute
// runs with their padding to a 16-bit boundary.
//
// Safety: a row holds `width` indices and nothing is written past them. A run, an absolute run
// or a delta that reaches past the right edge is cut there (its bytes are still consumed), and
// the column is kept at most `width`, so no count the stream gives can overflow it.
#pragma once

#include <cstdint>
#include <memory>

#include "bmp/stream/wide/wide_input.hpp"

namespace korvel::bmp_detail {

class RunLengthDecoder {
 public:
  // bitsPerIndex is 8 (RLE8) or 4 (RLE4). Throws std::bad_alloc when its 64 KiB read buffer
  // cannot be allocated.
  RunLengthDecoder(WideInput& input, std::int32_t width, int bitsPerIndex);

  // The next row in stream order into indices[0 .. width - 1], one index per byte. Pixels the
  // stream skips (by a delta, an early end of line or end of picture) or never reaches take
  // index 0, as most readers give them palette entry 0.
  void NextRow(std::uint8_t* indices);

 private:
  // The next byte of the stream, -1 once the data has ended.
  int NextByte() { return nextInBuffer_ < inBuffer_ ? buffer_[nextInBuffer_++] : Refill(); }
  int Refill();
  // Copies the next `count` bytes to out (nullptr: drops them); false when the data ends first.
  bool TakeBytes(std::uint8_t* out, std::int32_t count);

  WideInput& input_;
  std::int32_t width_;
  int bitsPerIndex_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t inBuffer_ = 0, nextInBuffer_ = 0;
  std::int32_t resumeColumn_ = 0;  // where the row after a delta's blank rows starts
  std::int32_t blankRows_ = 0;     // whole rows a delta jumped over, still to hand out
  bool ended_ = false;             // end of picture, or of the data
};

}  // namespace korvel::bmp_detail
