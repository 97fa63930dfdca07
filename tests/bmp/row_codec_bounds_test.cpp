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

TEST(RowCodecBounds, ARowOutsideTheImageAnswersFalseAndChangesNothing) {
  const struct {
    const char* name;
    std::int32_t depth;
    Codec codec;
  } codecs[] = {
      {"DecodeRow32", 32,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.DecodeRow32(b, n, r);
       }},
      {"DecodeRow24", 24,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.DecodeRow24(b, n, r);
       }},
      {"DecodeRow8", 8,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.DecodeRow8(b, n, r);
       }},
      {"DecodeRow4", 4,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.DecodeRow4(b, n, r);
       }},
      {"DecodeRow1", 1,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.DecodeRow1(b, n, r);
       }},
      {"EncodeRow32", 32,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.EncodeRow32(b, n, r);
       }},
      {"EncodeRow24", 24,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.EncodeRow24(b, n, r);
       }},
      {"EncodeRow8", 8,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.EncodeRow8(b, n, r);
       }},
      {"EncodeRow4", 4,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.EncodeRow4(b, n, r);
       }},
      {"EncodeRow1", 1,
       [](BitmapImage& i, std::uint8_t* b, std::int64_t n, std::int32_t r) {
         return i.EncodeRow1(b, n, r);
       }},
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
