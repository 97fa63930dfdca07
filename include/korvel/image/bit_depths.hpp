// The bit depths an image can have, in one place for the image, the reader, the writer and the
// header checks: 1, 4 and 8 bits index a palette, 16, 24 and 32 bits hold colours directly.
#pragma once

#include <cstdint>

namespace korvel {

inline constexpr bool IsIndexedDepth(std::int32_t depth) {
  return depth == 1 || depth == 4 || depth == 8;
}

inline constexpr bool IsSupportedDepth(std::int32_t depth) {
  return IsIndexedDepth(depth) || depth == 16 || depth == 24 || depth == 32;
}

}  // namespace korvel
