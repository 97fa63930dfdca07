/*
 * Rescales bilinearly while streaming source rows bottom first. The constructor turns each inner
 * result column into a near column, a far column and two weights. Run then walks result rows from
 * the last to the first, pulling source rows through ReadThrough into two alternating slots.
 * Spread gathers a slot's taps into near and far arrays, so the kernel reads them contiguously.
 * spreadOf_ records which source row each gathered slot holds, so a source row shared by
 * consecutive result rows is gathered once. Run computes the last result row's corner and each
 * inner row's last column itself, outside the kernel.
 */
#include "ops/row_rescaler.hpp"

#include <algorithm>

namespace korvel::rescale_detail {

RowRescaler::RowRescaler(Size source, Size result, const RowKernel& kernel)
    : source_(source), result_(result), kernel_(kernel) {
  // A result one pixel wide has no inner columns: every vector stays empty and the kernels run
  // zero columns.
  const std::size_t inner = std::size_t(result.width) - 1;
  nearColumn_.resize(inner);
  farColumn_.resize(inner);
  fx_.resize(inner);
  oneMinusFx_.resize(inner);
  for (std::size_t i = 0; i < inner; ++i) {
    const Sample x = SamplePosition(std::int32_t(i), source.width, result.width);
    nearColumn_[i] = x.whole;
    // A tap past the edge (a source one pixel wide) reads the edge pixel.
    farColumn_[i] = std::min(x.whole + 1, source.width - 1);
    fx_[i] = x.fraction;
    oneMinusFx_[i] = 1.0 - x.fraction;
  }
  // y0 and y0 + 1 differ in parity, so the two rows a result row needs never share a slot. For
  // example, rows 6 and 7 go to slots 0 and 1.
  for (int slot = 0; slot < 2; ++slot) {
    rows_[slot].resize(std::size_t(source.width));
    spread_[slot].resize(2 * inner);
  }
  out_.resize(std::size_t(result.width));
}

// Valid only for a row still in its slot, that is, one of the two most recently read rows.
const PixelBgra* RowRescaler::SourceRow(std::int32_t row) const {
  return rows_[row % 2].data();
}

SpreadRow RowRescaler::Spread(std::int32_t row) {
  const int slot = row % 2;
  const std::size_t n = fx_.size();
  PixelBgra* nearTaps = spread_[slot].data();
  PixelBgra* farTaps = nearTaps + n;
  // Gathers only when the slot holds a row other than the one last spread. ReadThrough resets the
  // key to −1 whenever it overwrites the slot.
  if (spreadOf_[slot] != row) {
    const PixelBgra* pixels = rows_[slot].data();
    for (std::size_t i = 0; i < n; ++i) {
      nearTaps[i] = pixels[nearColumn_[i]];
      farTaps[i] = pixels[farColumn_[i]];
    }
    spreadOf_[slot] = row;
  }
  return SpreadRow{nearTaps, farTaps};
}

// Reads rows from nextSourceRow_ downward until `row` has been read. With height 5, the first call
// for row 4 reads row 4 into slot 0. A later call for row 2 reads row 3 into slot 1 and row 2 into
// slot 0.
bool RowRescaler::ReadThrough(std::int32_t row, const SourceRows& next) {
  while (nextSourceRow_ >= row) {
    const int slot = nextSourceRow_ % 2;
    if (!next(rows_[slot].data())) return false;
    spreadOf_[slot] = -1;
    --nextSourceRow_;
  }
  return true;
}

bool RowRescaler::Run(const SourceRows& next, const ResultRows& take) {
  // Resets the read position and the spread keys, so each Run starts again from the bottom source
  // row.
  nextSourceRow_ = source_.height - 1;
  spreadOf_[0] = spreadOf_[1] = -1;
  const ColumnWeights columns{fx_.data(), oneMinusFx_.data(), std::int32_t(fx_.size())};
  const std::int32_t lastSourceRow = source_.height - 1, lastSourceColumn = source_.width - 1;
  const std::int32_t lastColumn = result_.width - 1;

  // The last row, from the last source row alone; its corner takes all four bytes.
  if (!ReadThrough(lastSourceRow, next)) return false;
  kernel_.lastRow(columns, Spread(lastSourceRow), out_.data());
  // The corner copies the source corner pixel whole, alpha included, unlike the alpha-0 pixels the
  // kernels write.
  out_[std::size_t(lastColumn)] = SourceRow(lastSourceRow)[lastSourceColumn];
  if (!take(result_.height - 1, out_.data())) return false;

  for (std::int32_t j = result_.height - 2; j >= 0; --j) {
    const Sample y = SamplePosition(j, source_.height, result_.height);
    const std::int32_t y0 = y.whole, y1 = std::min(y.whole + 1, lastSourceRow);
    const double fy = y.fraction;
    // Rows are read downward, so y1 (y0 or y0 + 1) was read at or before y0. Its slot has not been
    // overwritten since, because y0 went to the other slot.
    if (!ReadThrough(y0, next)) return false;
    kernel_.innerRow(columns, fy, Spread(y0), Spread(y1), out_.data());
    // The last column, from the last source column alone.
    const PixelBgra topTap = SourceRow(y0)[lastSourceColumn];
    const PixelBgra bottomTap = SourceRow(y1)[lastSourceColumn];
    const double rest = 1.0 - fy;
    // bottom × fy + top × (1 − fy), the same form as LastRowColumns with fy in place of fx.
    out_[std::size_t(lastColumn)] =
        PixelBgra{TruncateChannel(bottomTap.blue * fy + topTap.blue * rest),
                  TruncateChannel(bottomTap.green * fy + topTap.green * rest),
                  TruncateChannel(bottomTap.red * fy + topTap.red * rest), 0};
    if (!take(j, out_.data())) return false;
  }
  return true;
}

}  // namespace korvel::rescale_detail
