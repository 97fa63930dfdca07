/*
 * Turns each load, save and rescale status into a short lower-case phrase for messages. Each
 * function is a switch with one returning case per enumerator, plus a fallback after the switch
 * for a value outside them, such as an integer cast into the enum. Every phrase is a string with
 * static lifetime, so callers may keep the pointer without freeing it.
 */
#include "korvel/ops/describe.hpp"

#include <string>

#include "korvel/image/limits.hpp"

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
      return "bad dimensions (width and height must be at least 1; top-down rows are refused)";
    // The text holds a number, so it is built once into a function-local static, whose
    // initialisation C++ makes thread-safe, and lives until the program ends. Returning c_str() of
    // a temporary string would dangle. With kMaxPixels at 2^28 it reads "picture too large (more
    // than 268435456 pixels)".
    case LoadStatus::kOverPixelLimit: {
      static const std::string text =
          "picture too large (more than " + std::to_string(kMaxPixels) + " pixels)";
      return text.c_str();
    }
    case LoadStatus::kOutOfMemory:
      return "not enough memory for the picture";
    case LoadStatus::kOverCallerPixelLimit:
      return "picture larger than the pixel limit given";
    case LoadStatus::kReadFailed:
      return "cannot read the file";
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
  // Reached only for a value that names no enumerator, since every case returns. Keeping it after
  // the switch rather than as a default lets compilers that check switches warn when an enumerator
  // gains no case.
  return "unknown failure";
}

const char* Describe(SaveStatus status) {
  switch (status) {
    case SaveStatus::kSaved:
      return "saved";
    case SaveStatus::kCannotOpen:
      return "cannot create the file";
    case SaveStatus::kWriteFailed:
      return "cannot write the file";
    case SaveStatus::kOutOfMemory:
      return "not enough memory to write the file";
    case SaveStatus::kInvalidFormat:
      return "no such picture can be written (depth or size refused)";
    case SaveStatus::kIncomplete:
      return "fewer rows written than the picture's height";
    case SaveStatus::kTargetIsSource:
      return "the target is the source itself";
  }
  return "unknown failure";
}

const char* Describe(RescaleStatus status) {
  switch (status) {
    case RescaleStatus::kRescaled:
      return "rescaled";
    case RescaleStatus::kUnknownMode:
      return "unknown rescale mode (P, W, H or F)";
    case RescaleStatus::kSizeOutOfRange:
      // 2147483647 is the largest int32, the range each side of the new size must stay within.
      return "rescaled size out of range (more than 2147483647)";
    // Built once like the load limit's text, so the same pointer is returned on every call.
    case RescaleStatus::kOverPixelLimit: {
      static const std::string text =
          "rescaled size too large (more than " + std::to_string(kMaxPixels) + " pixels)";
      return text.c_str();
    }
    case RescaleStatus::kOutOfMemory:
      return "not enough memory to rescale the picture";
    case RescaleStatus::kOverCallerPixelLimit:
      return "rescaled size larger than the pixel limit given";
  }
  return "unknown failure";
}

}  // namespace korvel
