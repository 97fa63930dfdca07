// The plain row kernel: the reference order of every operation, one pixel at a time. The vector
// kernels fall back on it for the columns left over after their last full vector.
#include "ops/rescale_kernel_portable.hpp"

namespace korvel::rescale_detail {

void InnerColumns(const ColumnWeights& columns, double fy, const std::uint8_t* top,
                  const std::uint8_t* bottom, PixelBgra* out, std::int32_t first) {
  const std::size_t n = std::size_t(columns.count);
  for (std::size_t i = std::size_t(first); i < n; ++i) {
    const double fx = columns.fx[i];
    const double k11 = fx * fy;
    const double k00 = (columns.oneMinusFx[i] - fy) + k11;
    const double k10 = fx - k11;
    const double k01 = fy - k11;
    // p00 = top near, p10 = top far, p01 = bottom near, p11 = bottom far.
    const auto sum = [&](int nearPlane) {
      const double p00 = top[nearPlane * n + i], p10 = top[(nearPlane + 1) * n + i];
      const double p01 = bottom[nearPlane * n + i], p11 = bottom[(nearPlane + 1) * n + i];
      return ((p10 * k10 + p01 * k01) + p11 * k11) + p00 * k00;
    };
    const double p00 = top[kBlueNear * n + i], p10 = top[kBlueFar * n + i];
    const double p01 = bottom[kBlueNear * n + i], p11 = bottom[kBlueFar * n + i];
    // Blue is summed in its own order, which can show in the last unit.
    const double blue = ((p11 * k11 + p00 * k00) + p10 * k10) + p01 * k01;
    out[i] = PixelBgra{TruncateChannel(blue), TruncateChannel(sum(kGreenNear)),
                       TruncateChannel(sum(kRedNear)), 0};
  }
}

void LastRowColumns(const ColumnWeights& columns, const std::uint8_t* row, PixelBgra* out,
                    std::int32_t first) {
  const std::size_t n = std::size_t(columns.count);
  for (std::size_t i = std::size_t(first); i < n; ++i) {
    const double fx = columns.fx[i], rest = columns.oneMinusFx[i];
    const auto lerp = [&](int nearPlane) {
      const double nearTap = row[nearPlane * n + i], farTap = row[(nearPlane + 1) * n + i];
      return farTap * fx + nearTap * rest;
    };
    out[i] = PixelBgra{TruncateChannel(lerp(kBlueNear)), TruncateChannel(lerp(kGreenNear)),
                       TruncateChannel(lerp(kRedNear)), 0};
  }
}

namespace {

void PortableInnerRow(const ColumnWeights& columns, double fy, const std::uint8_t* top,
                      const std::uint8_t* bottom, PixelBgra* out) {
  InnerColumns(columns, fy, top, bottom, out, 0);
}

void PortableLastRow(const ColumnWeights& columns, const std::uint8_t* row, PixelBgra* out) {
  LastRowColumns(columns, row, out, 0);
}

}  // namespace

const RowKernel& PortableKernel() {
  static const RowKernel kernel{"portable", PortableInnerRow, PortableLastRow};
  return kernel;
}

}  // namespace korvel::rescale_detail
