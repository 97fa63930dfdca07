#include "korvel/ops/whiten_flat_areas.hpp"

#include "ops/whitening_rule.hpp"

namespace korvel {
namespace {

// One top-to-bottom pass over a column. Each pixel is compared with the pixel below. A step
// changes only the upper pixel of its pair, so every comparison sees the pair as it stood before
// the pass.
void WhitenColumn(PixelBgra* column, std::int32_t height, std::int32_t threshold) {
  for (std::int32_t r = 0; r + 1 < height; ++r) {
    if (Whitens(Brightness(column[r]), Brightness(column[r + 1]), threshold)) Whiten(column[r]);
  }
  PixelBgra* bottom = column + (height - 1);
  if (Whitens(Brightness(*bottom), Brightness(*BelowOrSelf(bottom, nullptr)), threshold)) {
    Whiten(*bottom);
  }
}

// The last column's two passes at once, bottom to top.
void WhitenLastColumn(PixelBgra* column, std::int32_t height, std::int32_t threshold) {
  LastColumnBelow below = BottomOfLastColumn(Brightness(column[height - 1]));
  for (std::int32_t r = height - 1; r >= 0; --r) {
    if (WhitensInLastColumn(Brightness(column[r]), below, threshold)) Whiten(column[r]);
  }
}

}  // namespace

void WhitenFlatAreas(BitmapImage& image, std::int32_t threshold) {
  const std::int32_t last = image.Width() - 1;
  for (std::int32_t c = 0; c < last; ++c) WhitenColumn(image.Column(c), image.Height(), threshold);
  WhitenLastColumn(image.Column(last), image.Height(), threshold);
}

}  // namespace korvel
