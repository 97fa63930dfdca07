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

int RunLengthDecoder::Refill() {
  inBuffer_ = input_.Read(buffer_.get(), kBufferBytes);
  nextInBuffer_ = 0;
  if (inBuffer_ == 0) return -1;
  return buffer_[nextInBuffer_++];
}

bool RunLengthDecoder::TakeBytes(std::uint8_t* out, std::int32_t count) {
  while (count > 0) {
    if (nextInBuffer_ == inBuffer_) {
      if (Refill() < 0) return false;
      --nextInBuffer_;  // Refill took the first byte: give it back
    }
    const auto n = std::min(std::size_t(count), inBuffer_ - nextInBuffer_);
    if (out != nullptr) {
      std::memcpy(out, buffer_.get() + nextInBuffer_, n);
      out += n;
    }
    nextInBuffer_ += n;
    count -= std::int32_t(n);
  }
  return true;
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
    if (count > 0) {  // a run of `count` pixels, cut at the edge
      const std::int32_t kept = std::min(count, width_ - x);
      if (bitsPerIndex_ == 8) {
        // Most runs of a noisy picture are 1 to 4 pixels long: stored one by one, as a call
        // to memset would cost more than the run.
        std::uint8_t* at = indices + x;
        const auto index = static_cast<std::uint8_t>(value);
        switch (kept) {
          case 4:
            at[3] = index;
            [[fallthrough]];
          case 3:
            at[2] = index;
            [[fallthrough]];
          case 2:
            at[1] = index;
            [[fallthrough]];
          case 1:
            at[0] = index;
            [[fallthrough]];
          case 0:
            break;
          default:
            std::memset(at, index, std::size_t(kept));
        }
      } else {
        const auto pair = static_cast<unsigned>(value);
        for (std::int32_t i = 0; i < kept; ++i) {
          indices[x + i] = static_cast<std::uint8_t>(i % 2 == 0 ? pair >> 4 : pair & 15u);
        }
      }
      x += kept;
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
    // An absolute run of `value` pixels, padded to a whole number of 16-bit words; the pixels
    // past the edge are read and dropped.
    const std::int32_t bytes = bitsPerIndex_ == 8 ? value : (value + 1) / 2;
    const std::int32_t padded = bytes + bytes % 2;
    if (bitsPerIndex_ == 8) {
      const std::int32_t kept = std::min(value, width_ - x);
      const bool whole = TakeBytes(indices + x, kept) && TakeBytes(nullptr, padded - kept);
      x += kept;
      if (!whole) {
        ended_ = true;
        return;
      }
      continue;
    }
    for (std::int32_t b = 0; b < padded; ++b) {
      const int byte = NextByte();
      if (byte < 0) {
        ended_ = true;
        return;
      }
      for (std::int32_t half = 0; half < 2; ++half) {
        if (2 * b + half < value && x < width_) {
          indices[x++] = static_cast<std::uint8_t>(half == 0 ? byte >> 4 : byte & 15);
        }
      }
    }
  }
}

}  // namespace korvel::bmp_detail
