// How a BMP file is to be read: which forms of the format are accepted, and how many pixels at
// most. Every function that opens a file for reading takes these options.
#pragma once

#include <cstdint>

#include "korvel/image/limits.hpp"

namespace korvel {

enum class Formats {
  // Bottom-up rows at 1, 4, 8, 16, 24 and 32 bits, uncompressed (and 5-6-5 bit fields at 16
  // bits), with a header of 40 bytes or more: what Load and Pallisk read.
  kStrict,
  // kStrict and everything else other readers commonly read (top-down rows, RLE, bit fields,
  // OS/2 headers, 2 bits per pixel), decoded as they decode it.
  kWide,
};

struct ReadOptions {
  Formats formats = Formats::kStrict;
  // Pictures of more pixels (width x height) are refused; never above kMaxPixels.
  std::int64_t maxPixels = kMaxPixels;
};

}  // namespace korvel
