// Bilinear rescaling in memory. Every operation is rounded to double on its own, in a fixed order
// (the toolkit is compiled with -ffp-contract=off), and sums are truncated, not rounded: the last
// unit of many channel values depends on it. The arithmetic lives in the row rescaler, shared with
// the one-pass rescale of files; here the image's columns are read and written in blocks of rows.
#include "korvel/ops/rescale.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "ops/rescale_geometry.hpp"
#include "ops/row_rescaler.hpp"

namespace korvel {
namespace {

using rescale_detail::RowRescaler;
using rescale_detail::Size;

// Rows move between the column-major image and the row rescaler this many at a time, so that each
// column is touched once per block instead of once per row.
constexpr std::int32_t kBlockRows = 16;

// The image's rows, bottom row first.
class ColumnsToRows {
 public:
  explicit ColumnsToRows(const BitmapImage& image)
      : image_(image),
        block_(std::size_t(image.Width()) * std::size_t(std::min(kBlockRows, image.Height()))),
        next_(image.Height() - 1),
        blockTop_(image.Height()) {}

  bool operator()(PixelBgra* row) {
    const std::size_t width = std::size_t(image_.Width());
    if (next_ < blockTop_) {
      blockTop_ = std::max(0, next_ - kBlockRows + 1);
      const std::size_t count = std::size_t(next_ - blockTop_ + 1);
      for (std::size_t c = 0; c < width; ++c) {
        const PixelBgra* column = image_.Column(std::int32_t(c)) + blockTop_;
        for (std::size_t k = 0; k < count; ++k) block_[k * width + c] = column[k];
      }
    }
    std::memcpy(row, &block_[std::size_t(next_ - blockTop_) * width], width * sizeof(PixelBgra));
    --next_;
    return true;
  }

 private:
  const BitmapImage& image_;
  std::vector<PixelBgra> block_;
  std::int32_t next_, blockTop_;
};

// Result rows, given bottom row first, stored into the image's columns a block at a time.
class RowsToColumns {
 public:
  explicit RowsToColumns(BitmapImage& image)
      : image_(image),
        block_(std::size_t(image.Width()) * std::size_t(std::min(kBlockRows, image.Height()))) {}

  bool operator()(std::int32_t row, const PixelBgra* pixels) {
    const std::size_t width = std::size_t(image_.Width());
    const std::int32_t blockTop = row - row % kBlockRows;
    std::memcpy(&block_[std::size_t(row - blockTop) * width], pixels, width * sizeof(PixelBgra));
    if (row == blockTop) {
      const std::size_t count = std::size_t(std::min(kBlockRows, image_.Height() - blockTop));
      for (std::size_t c = 0; c < width; ++c) {
        PixelBgra* column = image_.Column(std::int32_t(c)) + blockTop;
        for (std::size_t k = 0; k < count; ++k) column[k] = block_[k * width + c];
      }
    }
    return true;
  }

 private:
  BitmapImage& image_;
  std::vector<PixelBgra> block_;
};

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

RescaleStatus Rescale(BitmapImage& image, char mode, std::int32_t value, std::int64_t maxPixels) {
  // Reading the source's resolution stores the default into an unset one. That happens whenever
  // the specified source copy would be made: for an unknown mode, and once the new size is
  // accepted. The result keeps the image's resolution, so read.
  const auto readResolution = [&image] {
    image.VerticalDpi();
    image.HorizontalDpi();
  };
  mode = ToUpper(mode);
  if (mode != 'P' && mode != 'W' && mode != 'H' && mode != 'F') {
    readResolution();
    return RescaleStatus::kUnknownMode;
  }
  const Size old{image.Width(), image.Height()};
  const std::optional<Size> size = rescale_detail::RescaledSize(mode, old, value);
  if (!size) return RescaleStatus::kSizeOutOfRange;
  const std::int64_t pixels = std::int64_t{size->width} * size->height;
  if (pixels > kMaxPixels) return RescaleStatus::kOverPixelLimit;
  if (pixels > maxPixels) return RescaleStatus::kOverCallerPixelLimit;
  readResolution();
  try {
    // The result is built beside the image, which serves as the source until it is replaced:
    // every value read comes from the picture as it was on entry, with no copy of it.
    BitmapImage result;
    // The size is checked above, so a refusal here can only be the allocation.
    if (!result.Resize(size->width, size->height)) return RescaleStatus::kOutOfMemory;
    (void)result.ChangeBitDepth(24);  // 24 is always accepted
    result.SetPixelsPerMeter(image.XPixelsPerMeter(), image.YPixelsPerMeter());
    RowRescaler rescaler(old, *size);
    (void)rescaler.Run(ColumnsToRows(image), RowsToColumns(result));
    image = std::move(result);
    return RescaleStatus::kRescaled;
  } catch (const std::bad_alloc&) {
    return RescaleStatus::kOutOfMemory;
  }
}

bool RescaleImage(BitmapImage& image, char mode, std::int32_t value) {
  return Rescale(image, mode, value) == RescaleStatus::kRescaled;
}

}  // namespace korvel
