/*
 * Maps each LoadStatus to a short English message for error reports. Every answer is a string
 * literal with static storage, so a caller may keep the pointer for as long as it likes and never
 * frees it.
 */
#include "korvel/bmp/load_status.hpp"

namespace korvel {

const char* Describe(LoadStatus status) {
  switch (status) {
    case LoadStatus::kLoaded:
      return "loaded";
    case LoadStatus::kCannotOpen:
      return "cannot open the file";
    case LoadStatus::kNotBmp:
      return "not a BMP file";
    case LoadStatus::kTruncatedHeader:
      return "file too short for the BMP headers";
    case LoadStatus::kUnsupportedCompression:
      return "unsupported compression";
    case LoadStatus::kUnsupportedBitDepth:
      return "unsupported bit depth";
    case LoadStatus::kInvalidDimensions:
      // A top-down file stores a negative height, which CheckInfoHeader refuses along with any
      // other height below 1, so one message covers both.
      return "bad dimensions (width and height must be at least 1; top-down rows are refused)";
    case LoadStatus::kOverPixelLimit:
      return "picture too large (more than 2^28 pixels)";
    case LoadStatus::kOutOfMemory:
      return "not enough memory for the picture";
    case LoadStatus::kOverCallerPixelLimit:
      return "picture larger than the pixel limit given";
    case LoadStatus::kJpegPayload:
      return "compressed with JPEG: not supported";
    case LoadStatus::kPngPayload:
      return "compressed with PNG: not supported";
    case LoadStatus::kHuffman1D:
      return "compressed with Huffman 1D: not supported";
    case LoadStatus::kRunLengths24:
      return "compressed with 24-bit run lengths: not supported";
    case LoadStatus::kSixtyFourBits:
      return "64 bits per pixel: not supported";
    case LoadStatus::kUnknownHeaderSize:
      return "information header of an unknown size";
  }
  // Reached for any value the switch does not list, such as one cast from an unlisted integer.
  return "unknown failure";
}

}  // namespace korvel
