// Bilinear rescaling over rows: source rows go in bottom row first, as files store them, and
// result rows come out in the same order. Each result row needs at most two source rows, and the
// rows it needs move one way, so only two source rows are held whatever the picture's size.
// Every result pixel is the one the in-memory rescale computes: inner pixels from four taps, the
// last column from the last source column, the last row from the last source row, and the corner
// from the source's corner with its alpha.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "korvel/image/pixel_bgra.hpp"
#include "ops/rescale_geometry.hpp"
#include "ops/rescale_kernel.hpp"

namespace korvel::rescale_detail {

class RowRescaler {
 public:
  // Throws std::bad_alloc when its rows cannot be allocated (a few rows of either width).
  RowRescaler(Size source, Size result, const RowKernel& kernel = FastestKernel());

  // Fills row[0 .. source width - 1] with the next source row, bottom row first; false stops the
  // run.
  using SourceRows = std::function<bool(PixelBgra* row)>;
  // Takes result row `row` (0 is the top), bottom row first; false stops the run.
  using ResultRows = std::function<bool(std::int32_t row, const PixelBgra* pixels)>;

  // Produces every result row, reading source rows only as far up as they are needed (a result
  // one row high needs only the bottom source row). False when `next` or `take` stopped it.
  bool Run(const SourceRows& next, const ResultRows& take);

 private:
  const PixelBgra* SourceRow(std::int32_t row) const;
  SpreadRow Spread(std::int32_t row);
  bool ReadThrough(std::int32_t row, const SourceRows& next);

  Size source_, result_;
  const RowKernel& kernel_;
  // Per inner result column: the tap columns and the fraction.
  std::vector<std::int32_t> nearColumn_, farColumn_;
  std::vector<double> fx_, oneMinusFx_;
  // Source row r lives in slot r % 2, with its spread form once a result row used it.
  std::vector<PixelBgra> rows_[2];
  std::vector<PixelBgra> spread_[2];  // near taps, then far taps
  std::int32_t spreadOf_[2] = {-1, -1};
  std::int32_t nextSourceRow_ = 0;
  std::vector<PixelBgra> out_;
};

}  // namespace korvel::rescale_detail
