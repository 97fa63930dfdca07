// The inner loops of bilinear rescaling, one result row at a time, with one implementation per
// instruction set. Every implementation performs each product, sum and truncation in the same
// order with the same rounding, so all give the same bytes; the fastest the processor runs is
// chosen once.
#pragma once

#include <cstdint>
#include <vector>

#include "korvel/image/pixel_bgra.hpp"

namespace korvel::rescale_detail {

// One source row spread over the result's inner columns (all but the last): for each result
// column i, near[i] is the source pixel at its column x0 and far[i] the one at x0 + 1 (clamped).
struct SpreadRow {
  const PixelBgra* near;
  const PixelBgra* far;
};

// Per inner result column: the fraction fx of its source position, and 1.0 - fx.
struct ColumnWeights {
  const double* fx = nullptr;
  const double* oneMinusFx = nullptr;
  std::int32_t count = 0;  // inner columns: the result's width - 1
};

struct RowKernel {
  const char* name;
  // An inner result row: taps from the source rows y0 (`top`) and y0 + 1 (`bottom`), both
  // spread. Writes out[0 .. count - 1] with alpha 0.
  void (*innerRow)(const ColumnWeights& columns, double fy, SpreadRow top, SpreadRow bottom,
                   PixelBgra* out);
  // The result's last row: far × fx + near × (1 − fx) over the spread last source row.
  void (*lastRow)(const ColumnWeights& columns, SpreadRow row, PixelBgra* out);
};

// The plain implementation, which every processor runs.
const RowKernel& PortableKernel();
// Every implementation this processor can run, the portable one first.
std::vector<const RowKernel*> RunnableKernels();
// The fastest of them, chosen on the first call.
const RowKernel& FastestKernel();

// A channel sum truncated toward zero into 0 .. 255.
inline std::uint8_t TruncateChannel(double sum) {
  if (!(sum > 0.0)) return 0;
  if (sum >= 255.0) return 255;
  return static_cast<std::uint8_t>(sum);
}

}  // namespace korvel::rescale_detail
