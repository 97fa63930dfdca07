// The plain kernel's loops from a given column on, for the vector kernels' leftover columns.
#pragma once

#include "ops/rescale_kernel.hpp"

namespace korvel::rescale_detail {

void InnerColumns(const ColumnWeights& columns, double fy, const std::uint8_t* top,
                  const std::uint8_t* bottom, PixelBgra* out, std::int32_t first);
void LastRowColumns(const ColumnWeights& columns, const std::uint8_t* row, PixelBgra* out,
                    std::int32_t first);

}  // namespace korvel::rescale_detail
