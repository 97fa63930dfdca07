// Rescaling in place with bilinear resampling; the result is always 24 bits without palette.
#pragma once

#include <cstdint>

#include "korvel/image/bitmap_image.hpp"

namespace korvel {

// Why a rescale did or did not happen, for callers that tell a user (the command-line host).
enum class RescaleStatus {
  kRescaled,
  kUnknownMode,           // a mode other than P, W, H or F in either case
  kSizeOutOfRange,        // a side of the new size, or the percentage's product, leaves int32
  kOverPixelLimit,        // new width x new height above kMaxPixels
  kOutOfMemory,           // the copy of the source or the new pixel grid could not be allocated
  kOverCallerPixelLimit,  // new width x new height above the limit the caller gave
};

// mode (case-insensitive): 'P' percentage of the old size, 'W' new width, 'H' new height,
// 'F' side of the square the picture must fit. Leaves the image untouched unless it answers
// kRescaled (an unknown mode still stores the default into an unset resolution). maxPixels, for
// callers that take untrusted input, refuses a larger result before anything is allocated.
[[nodiscard]] RescaleStatus Rescale(BitmapImage& image, char mode, std::int32_t value,
                                    std::int64_t maxPixels = kMaxPixels);

// Rescale answering whether it is kRescaled.
[[nodiscard]] bool RescaleImage(BitmapImage& image, char mode, std::int32_t value);

}  // namespace korvel
