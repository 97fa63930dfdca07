// Bilinear rescaling written the plain way, one pixel at a time through clamped access, as the
// yardstick for the row rescaler and its vector kernels. Positions, weights and sums follow the
// toolkit's order operation by operation (the tests, like the toolkit, are compiled without
// contraction into fused multiply-add).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "korvel/image/bitmap_image.hpp"

namespace korvel::test {

inline std::uint8_t ReferenceTruncate(double sum) {
  if (!(sum > 0.0)) return 0;
  if (sum >= 255.0) return 255;
  return static_cast<std::uint8_t>(sum);
}

// The result of rescaling `source` to width x height, row-major from the top.
inline std::vector<PixelBgra> ReferenceRescale(const BitmapImage& source, std::int32_t width,
                                               std::int32_t height) {
  const std::int32_t oldWidth = source.Width(), oldHeight = source.Height();
  std::vector<PixelBgra> out(std::size_t(width) * std::size_t(height), PixelBgra{255, 255, 255, 0});
  const auto at = [&](std::int32_t c, std::int32_t r) -> PixelBgra& {
    return out[std::size_t(r) * std::size_t(width) + std::size_t(c)];
  };
  const auto position = [](std::int32_t i, std::int32_t oldCount, std::int32_t newCount) {
    return (i * (oldCount - 1.0)) / (newCount - 1.0);
  };
  for (std::int32_t j = 0; j + 1 < height; ++j) {
    const double y = position(j, oldHeight, height);
    const std::int32_t y0 = static_cast<std::int32_t>(std::floor(y));
    const double fy = y - y0;
    for (std::int32_t i = 0; i + 1 < width; ++i) {
      const double x = position(i, oldWidth, width);
      const std::int32_t x0 = static_cast<std::int32_t>(std::floor(x));
      const double fx = x - x0;
      const PixelBgra p00 = source.At(x0, y0), p10 = source.At(x0 + 1, y0);
      const PixelBgra p01 = source.At(x0, y0 + 1), p11 = source.At(x0 + 1, y0 + 1);
      const double k11 = fx * fy;
      const double k00 = ((1.0 - fx) - fy) + k11;
      const double k10 = fx - k11;
      const double k01 = fy - k11;
      PixelBgra& p = at(i, j);
      p.red = ReferenceTruncate(((p10.red * k10 + p01.red * k01) + p11.red * k11) + p00.red * k00);
      p.green = ReferenceTruncate(((p10.green * k10 + p01.green * k01) + p11.green * k11) +
                                  p00.green * k00);
      p.blue =
          ReferenceTruncate(((p11.blue * k11 + p00.blue * k00) + p10.blue * k10) + p01.blue * k01);
    }
    const PixelBgra top = source.At(oldWidth - 1, y0), bottom = source.At(oldWidth - 1, y0 + 1);
    PixelBgra& p = at(width - 1, j);
    p.blue = ReferenceTruncate(bottom.blue * fy + top.blue * (1.0 - fy));
    p.green = ReferenceTruncate(bottom.green * fy + top.green * (1.0 - fy));
    p.red = ReferenceTruncate(bottom.red * fy + top.red * (1.0 - fy));
  }
  for (std::int32_t i = 0; i + 1 < width; ++i) {
    const double x = position(i, oldWidth, width);
    const std::int32_t x0 = static_cast<std::int32_t>(std::floor(x));
    const double fx = x - x0;
    const PixelBgra left = source.At(x0, oldHeight - 1), right = source.At(x0 + 1, oldHeight - 1);
    PixelBgra& p = at(i, height - 1);
    p.blue = ReferenceTruncate(right.blue * fx + left.blue * (1.0 - fx));
    p.green = ReferenceTruncate(right.green * fx + left.green * (1.0 - fx));
    p.red = ReferenceTruncate(right.red * fx + left.red * (1.0 - fx));
  }
  at(width - 1, height - 1) = source.At(oldWidth - 1, oldHeight - 1);
  return out;
}

}  // namespace korvel::test
