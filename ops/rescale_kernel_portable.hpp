// The plain kernel's loops from a given column on, for the vector kernels' leftover columns.
#pragma once

#include "ops/rescale_kernel.hpp"

namespace korvel::rescale_detail {

void InnerColumns(const ColumnWeights& columns, double fy, SpreadRow top, SpreadRow bottom,
                  PixelBgra* out, std::int32_t first);
void LastRowColumns(const ColumnWeights& columns, SpreadRow row, PixelBgra* out,
                    std::int32_t first);

}  // namespace korvel::rescale_detail
