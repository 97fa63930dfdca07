// Pixels a fixed distance apart, indexed like an array: one row of the column-major image, which
// the row codecs read and write in place, with no copy of the row in between.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel::bmp_detail {

// Pixel is PixelBgra or const PixelBgra; element c is first[c * stride].
template <typename Pixel>
class StridedPixels {
 public:
  StridedPixels(Pixel* first, std::size_t stride) : first_(first), stride_(stride) {}
  Pixel& operator[](std::int32_t c) const { return first_[std::size_t(c) * stride_]; }

 private:
  Pixel* first_;
  std::size_t stride_;
};

}  // namespace korvel::bmp_detail
