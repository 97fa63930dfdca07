#include "bmp/stream/wide/run_lengths.hpp"

#include <algorithm>
#include <cstring>

namespace korvel::bmp_detail {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

// The escapes that follow a 0 byte; 3 and more start an absolute run of that many pixels.
constexpr int kEndOfLine = 0;
constexpr int kEndOfPicture = 1;
constexpr int kDelta = 2;

}  // namespace

RunLengthDecoder::RunLengthDecoder(WideInput& input, std::int32_t width, int bitsPerIndex)
    : input_(input),
      width_(width),
      bitsPerIndex_(bitsPerIndex),
      buffer_(new std::uint8_t[kBufferBytes]) {}

int RunLengthDecoder::NextByte() {
  if (nextInBuffer_ == inBuffer_) {
    inBuffer_ = input_.Read(buffer_.get(), kBufferBytes);
    nextInBuffer_ = 0;
    if (inBuffer_ == 0) return -1;
  }
  return buffer_[nextInBuffer_++];
}

void RunLengthDecoder::Put(std::uint8_t* indices, std::int32_t& x, unsigned index) const {
  // x never exceeds width_: pixels past the edge are dropped.
  if (x < width_) indices[x++] = static_cast<std::uint8_t>(index);
}

void RunLengthDecoder::NextRow(std::uint8_t* indices) {
  std::memset(indices, 0, std::size_t(width_));
  if (ended_) return;
  if (blankRows_ > 0) {
    --blankRows_;
    return;
  }
  std::int32_t x = resumeColumn_;
  resumeColumn_ = 0;
  for (;;) {
    const int count = NextByte();
    const int value = NextByte();
    if (value < 0) {
      ended_ = true;
      return;
    }
    if (count > 0) {  // a run of `count` pixels
      const auto byte = static_cast<unsigned>(value);
      for (int i = 0; i < count && x < width_; ++i) {
        Put(indices, x, bitsPerIndex_ == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 15u));
      }
      continue;
    }
    if (value == kEndOfLine) return;
    if (value == kEndOfPicture) {
      ended_ = true;
      return;
    }
    if (value == kDelta) {
      const int right = NextByte();
      const int up = NextByte();
      if (up < 0) {
        ended_ = true;
        return;
      }
      x = std::min<std::int32_t>(x + right, width_);
      if (up > 0) {
        resumeColumn_ = x;
        blankRows_ = up - 1;
        return;
      }
      continue;
    }
    // An absolute run of `value` pixels, padded to a whole number of 16-bit words.
    const int bytes = bitsPerIndex_ == 8 ? value : (value + 1) / 2;
    for (int b = 0; b < bytes; ++b) {
      const int byte = NextByte();
      if (byte < 0) {
        ended_ = true;
        return;
      }
      if (bitsPerIndex_ == 8) {
        Put(indices, x, unsigned(byte));
      } else {
        Put(indices, x, unsigned(byte) >> 4);
        if (2 * b + 1 < value) Put(indices, x, unsigned(byte) & 15u);
      }
    }
    if (bytes % 2 == 1 && NextByte() < 0) {
      ended_ = true;
      return;
    }
  }
}

}  // namespace korvel::bmp_detail
