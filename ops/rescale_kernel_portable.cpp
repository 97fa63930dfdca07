// The plain row kernel: the reference order of every operation, one pixel at a time. The vector
// kernels fall back on it for the columns left over after their last full vector.
#include "ops/rescale_kernel_portable.hpp"

namespace korvel::rescale_detail {

void InnerColumns(const ColumnWeights& columns, double fy, SpreadRow top, SpreadRow bottom,
                  PixelBgra* out, std::int32_t first) {
  for (std::int32_t i = first; i < columns.count; ++i) {
    const double fx = columns.fx[i];
    const double k11 = fx * fy;
    const double k00 = (columns.oneMinusFx[i] - fy) + k11;
    const double k10 = fx - k11;
    const double k01 = fy - k11;
    const PixelBgra p00 = top.near[i], p10 = top.far[i], p01 = bottom.near[i], p11 = bottom.far[i];
    const double red = ((p10.red * k10 + p01.red * k01) + p11.red * k11) + p00.red * k00;
    const double green = ((p10.green * k10 + p01.green * k01) + p11.green * k11) + p00.green * k00;
    // Blue is summed in its own order, which can show in the last unit.
    const double blue = ((p11.blue * k11 + p00.blue * k00) + p10.blue * k10) + p01.blue * k01;
    out[i] = PixelBgra{TruncateChannel(blue), TruncateChannel(green), TruncateChannel(red), 0};
  }
}

void LastRowColumns(const ColumnWeights& columns, SpreadRow row, PixelBgra* out,
                    std::int32_t first) {
  for (std::int32_t i = first; i < columns.count; ++i) {
    const double fx = columns.fx[i], rest = columns.oneMinusFx[i];
    const PixelBgra nearTap = row.near[i], farTap = row.far[i];
    out[i] = PixelBgra{TruncateChannel(farTap.blue * fx + nearTap.blue * rest),
                       TruncateChannel(farTap.green * fx + nearTap.green * rest),
                       TruncateChannel(farTap.red * fx + nearTap.red * rest), 0};
  }
}

namespace {

void PortableInnerRow(const ColumnWeights& columns, double fy, SpreadRow top, SpreadRow bottom,
                      PixelBgra* out) {
  InnerColumns(columns, fy, top, bottom, out, 0);
}

void PortableLastRow(const ColumnWeights& columns, SpreadRow row, PixelBgra* out) {
  LastRowColumns(columns, row, out, 0);
}

}  // namespace

const RowKernel& PortableKernel() {
  static const RowKernel kernel{"portable", PortableInnerRow, PortableLastRow};
  return kernel;
}

}  // namespace korvel::rescale_detail
