// Run: ctest --preset release -R RowCodecBounds
// The image's one-row codecs take a row index from the caller: one outside the image answers
// false and touches neither the image nor the buffer, at every depth (before, they read and
// wrote past the pixels, which AddressSanitizer reports).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace {

using Codec = std::function<bool(BitmapImage&, std::uint8_t*, std::int64_t, std::int32_t)>;

// One signature for the decoders (which take const bytes) and the encoders (const members).
Codec Call(bool (BitmapImage::*decode)(const std::uint8_t*, std::int64_t, std::int32_t)) {
  return [decode](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
    return (i.*decode)(b, n, r);
  };
}
Codec Call(bool (BitmapImage::*encode)(std::uint8_t*, std::int64_t, std::int32_t) const) {
  return [encode](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
    return (i.*encode)(b, n, r);
  };
}

TEST(RowCodecBounds, ARowOutsideTheImageAnswersFalseAndChangesNothing) {
  const struct {
    const char* name;
    std::int32_t depth;
    Codec codec;
  } codecs[] = {
      {"DecodeRow32", 32, Call(&BitmapImage::DecodeRow32)},
      {"DecodeRow24", 24, Call(&BitmapImage::DecodeRow24)},
      {"DecodeRow8", 8, Call(&BitmapImage::DecodeRow8)},
      {"DecodeRow4", 4, Call(&BitmapImage::DecodeRow4)},
      {"DecodeRow1", 1, Call(&BitmapImage::DecodeRow1)},
      {"EncodeRow32", 32, Call(&BitmapImage::EncodeRow32)},
      {"EncodeRow24", 24, Call(&BitmapImage::EncodeRow24)},
      {"EncodeRow8", 8, Call(&BitmapImage::EncodeRow8)},
      {"EncodeRow4", 4, Call(&BitmapImage::EncodeRow4)},
      {"EncodeRow1", 1, Call(&BitmapImage::EncodeRow1)},
  };
  constexpr std::int32_t kSide = 4;
  for (const auto& c : codecs) {
    BitmapImage image;
    ASSERT_TRUE(image.ChangeBitDepth(c.depth));
    ASSERT_TRUE(image.Resize(kSide, kSide));
    for (std::int32_t x = 0; x < kSide; ++x) {
      for (std::int32_t y = 0; y < kSide; ++y) {
        ASSERT_TRUE(image.StorePixel(x, y, PixelBgra{std::uint8_t(x), std::uint8_t(y), 9, 7}));
      }
    }
    const BitmapImage before(image);
    for (const std::int32_t row : {-1, kSide, 100000000, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(std::string(c.name) + " at row " + std::to_string(row));
      std::vector<std::uint8_t> buffer(16, 0xA5);
      EXPECT_FALSE(c.codec(image, buffer.data(), std::int64_t(buffer.size()), row));
      EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xA5)) << "the buffer was written";
      for (std::int32_t x = 0; x < kSide; ++x) {
        for (std::int32_t y = 0; y < kSide; ++y) {
          ASSERT_EQ(image.PixelValue(x, y), before.PixelValue(x, y)) << x << "," << y;
        }
      }
    }
    // The control: the first and the last row are inside.
    for (const std::int32_t row : {0, kSide - 1}) {
      std::vector<std::uint8_t> buffer(16, 0);
      EXPECT_TRUE(c.codec(image, buffer.data(), std::int64_t(buffer.size()), row))
          << c.name << " at row " << row;
    }
  }
}

}  // namespace
}  // namespace korvel
