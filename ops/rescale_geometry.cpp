/*
 * Computes a rescale's result size from its mode and value, and maps result indices onto source
 * positions, using doubles whose floors are checked against the int32 range.
 */
#include "ops/rescale_geometry.hpp"

#include <cmath>
#include <limits>

namespace korvel::rescale_detail {
namespace {

std::optional<std::int32_t> FloorToInt32(double value) {
  const double floored = std::floor(value);
  // The negated range test also refuses NaN and infinities, whose cast to int32 would be
  // undefined.
  if (!(floored >= -2147483648.0 && floored <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(floored);
}

std::optional<std::int32_t> Percent(std::int32_t side, std::int32_t value) {
  // The product is range-checked in 64 bits before the scaling: side 3000 at value 50 gives
  // 150000, times 0.01, floored to 1500.
  const std::int64_t product = std::int64_t{side} * value;  // formed as a 32-bit integer
  if (product > std::numeric_limits<std::int32_t>::max() ||
      product < std::numeric_limits<std::int32_t>::min()) {
    return std::nullopt;
  }
  return FloorToInt32(static_cast<double>(product) * 0.01);
}

// The other side in proportion: the quotient first, then the product, then the floor; this can
// come out one below the exact proportion (49 / 3 * 15 = 244.99999999999997).
std::optional<std::int32_t> Proportional(std::int32_t value, std::int32_t givenOld,
                                         std::int32_t otherOld) {
  return FloorToInt32((value / static_cast<double>(givenOld)) * otherOld);
}

}  // namespace

std::optional<Size> RescaledSize(char mode, Size old, std::int32_t value) {
  // F picks the longer side, so 4000x3000 becomes W; a square image becomes H.
  if (mode == 'F') mode = old.width > old.height ? 'W' : 'H';
  std::optional<std::int32_t> width, height;
  switch (mode) {
    case 'P':
      width = Percent(old.width, value);
      height = Percent(old.height, value);
      break;
    case 'W':
      width = value;
      height = Proportional(value, old.width, old.height);
      break;
    case 'H':
      width = Proportional(value, old.height, old.width);
      height = value;
      break;
    default:
      return std::nullopt;
  }
  if (!width || !height) return std::nullopt;
  // Sides that floored to zero or below become 1: mode P with value 1 on a 50-pixel side gives
  // 0.5, floored to 0, stored as 1.
  return Size{*width < 1 ? 1 : *width, *height < 1 ? 1 : *height};
}

Sample SamplePosition(std::int32_t i, std::int32_t oldCount, std::int32_t newCount) {
  // Index 2 of 5 results on 10 source pixels: 2 * 9 / 4 = 4.5, so whole is 4 and fraction is 0.5.
  const double position = (i * (oldCount - 1.0)) / (newCount - 1.0);
  const double whole = std::floor(position);
  return Sample{static_cast<std::int32_t>(whole), position - whole};
}

}  // namespace korvel::rescale_detail
