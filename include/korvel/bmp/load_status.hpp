// Why a BMP file was or was not loaded or read to its end, for callers that tell a user what went
// wrong; korvel/ops/describe.hpp words it.
#pragma once

namespace korvel {

enum class LoadStatus : int {
  kLoaded,
  kCannotOpen,              // the file could not be opened for reading
  kNotBmp,                  // the first two bytes are not "BM"
  kTruncatedHeader,         // fewer than the 54 bytes of the two headers
  kUnsupportedCompression,  // biCompression other than 0, or 3 at 16 bits
  kUnsupportedBitDepth,     // biBitCount other than 1, 4, 8, 16, 24 or 32
  kInvalidDimensions,       // biWidth or biHeight below 1 (top-down rows included)
  kOverPixelLimit,          // width x height above kMaxPixels
  kOutOfMemory,             // the pixel grid could not be allocated
  kOverCallerPixelLimit,    // width x height above the limit the caller gave Load
  kReadFailed,              // the system failed a read (an I/O error), unlike data that ends
  // Only the wide reading (Formats::kWide) tells these apart; strict reading answers
  // kUnsupportedCompression or kUnsupportedBitDepth for them.
  kJpegPayload,        // biCompression 4 in a Windows header: a whole JPEG file inside
  kPngPayload,         // biCompression 5: a whole PNG file inside
  kHuffman1D,          // biCompression 3 in an OS/2 2.x header: fax-style Huffman coding
  kRunLengths24,       // biCompression 4 in an OS/2 2.x header: 24-bit run lengths
  kSixtyFourBits,      // biBitCount 64
  kUnknownHeaderSize,  // biSize below 12
};

// A status with the system's errno of its failure: for kCannotOpen and kReadFailed (0 when the
// system gave none), 0 for every other status.
struct LoadResult {
  LoadStatus status = LoadStatus::kLoaded;
  int error = 0;
};

}  // namespace korvel
