// How many rows go into one block: enough that a block read, written or moved into the columns
// costs little per row (a column run of 16 rows is a whole cache line), while the block stays
// small beside the picture (at most about 1 MiB unless one row alone is longer).
#pragma once

#include <cstdint>

namespace korvel::bmp_detail {

inline std::int32_t RowsPerBlock(std::int64_t rowBytes) {
  constexpr std::int64_t kMostRows = 32, kBlockBytes = std::int64_t{1} << 20;
  const std::int64_t rows = kBlockBytes / (rowBytes > 0 ? rowBytes : 1);
  return static_cast<std::int32_t>(rows < 1 ? 1 : rows > kMostRows ? kMostRows : rows);
}

}  // namespace korvel::bmp_detail
