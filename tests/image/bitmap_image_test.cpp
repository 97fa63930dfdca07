// Run: ctest --preset release -R BitmapImage
#include "korvel/image/bitmap_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel {
namespace {

// The extreme 32-bit values probe clamping, bounds checks and wrapping, where a careless sum or
// product would overflow.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Every pixel gets a distinct colour and alpha, so that a misplaced or dropped pixel shows.
void Paint(BitmapImage& image) {
  // For a 10 x 20 image, pixel (9, 19) gets blue 109, green 119, red 9 and alpha 228. Green
  // identifies the row and red the column, so no two pixels are equal.
  for (std::int32_t c = 0; c < image.Width(); ++c) {
    for (std::int32_t r = 0; r < image.Height(); ++r) {
      image.At(c, r) =
          PixelBgra{static_cast<std::uint8_t>(10 * c + r), static_cast<std::uint8_t>(100 + r),
                    static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(200 + c + r)};
    }
  }
}

// Rows are read top to bottom, each left to right, so two images with the same size and content
// give equal vectors.
std::vector<PixelBgra> Pixels(const BitmapImage& image) {
  std::vector<PixelBgra> out;
  for (std::int32_t r = 0; r < image.Height(); ++r) {
    for (std::int32_t c = 0; c < image.Width(); ++c) out.push_back(image.PixelValue(c, r));
  }
  return out;
}

// With no palette, index 0 lies outside it and reads white. Pixels per metre of 0 mark an unset
// resolution.
TEST(BitmapImage, NewImageIsOnePixelAt24Bits) {
  BitmapImage image;
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(image.ColorCount(), 16777216);
  EXPECT_EQ(image.PaletteEntry(0), kWhite);
  EXPECT_FALSE(image.HasPalette());
  EXPECT_EQ(image.XPixelsPerMeter(), 0);
  EXPECT_EQ(image.YPixelsPerMeter(), 0);
}

// Comparing addresses shows that At returns the edge pixel's own storage, not a copy. The
// kInt32Min and kInt32Max cases show that clamping is done without arithmetic that would overflow.
TEST(BitmapImage, AtClampsEveryCoordinateToTheNearestEdge) {
  BitmapImage image;
  ASSERT_TRUE(image.Resize(10, 20));
  Paint(image);
  struct Case {
    std::int32_t column, row, wantColumn, wantRow;
  };
  const Case cases[] = {
      {-1, -1, 0, 0},
      {10, 20, 9, 19},
      {-5, 1000, 0, 19},
      {3, 4, 3, 4},
      {kInt32Min, kInt32Max, 0, 19},
      {kInt32Max, kInt32Min, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "At(" << c.column << ", " << c.row << ")");
    EXPECT_EQ(&image.At(c.column, c.row), &image.At(c.wantColumn, c.wantRow));
    EXPECT_EQ(image.PixelValue(c.column, c.row), image.PixelValue(c.wantColumn, c.wantRow));
  }
}

// Resize fills every pixel with white, so only the one written through the reference differs.
TEST(BitmapImage, WritingThroughAtChangesOnlyThatPixel) {
  BitmapImage image;
  ASSERT_TRUE(image.Resize(3, 2));
  image.At(2, 0) = PixelBgra{1, 2, 3, 4};
  for (std::int32_t c = 0; c < 3; ++c) {
    for (std::int32_t r = 0; r < 2; ++r) {
      const PixelBgra want = c == 2 && r == 0 ? PixelBgra{1, 2, 3, 4} : kWhite;
      EXPECT_EQ(image.PixelValue(c, r), want) << "pixel (" << c << ", " << r << ")";
    }
  }
}

// Unlike At, StorePixel does not clamp: each coordinate outside 0..width-1 or 0..height-1 is
// refused, and the whole image is compared to show that no pixel moved.
TEST(BitmapImage, StorePixelWritesInsideAndRefusesOutside) {
  BitmapImage image;
  ASSERT_TRUE(image.Resize(4, 3));
  const PixelBgra colour{9, 8, 7, 6};
  EXPECT_TRUE(image.StorePixel(3, 2, colour));
  EXPECT_EQ(image.PixelValue(3, 2), colour);

  const std::vector<PixelBgra> before = Pixels(image);
  const std::int32_t outside[][2] = {
      {-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {kInt32Min, kInt32Min}, {kInt32Max, 0}};
  for (const auto& at : outside) {
    EXPECT_FALSE(image.StorePixel(at[0], at[1], PixelBgra{1, 1, 1, 1}))
        << "StorePixel(" << at[0] << ", " << at[1] << ")";
  }
  EXPECT_EQ(Pixels(image), before);
}

// A refused size leaves the size and every painted pixel unchanged. 16385 x 16384 and kInt32Max x
// kInt32Max have products above the limit, and the second does not even fit in 32 bits, so it must
// not wrap back into range.
TEST(BitmapImage, ResizeRefusesSizesBelowOneAndOverThePixelLimit) {
  BitmapImage image;
  ASSERT_TRUE(image.Resize(3, 2));
  Paint(image);
  const std::vector<PixelBgra> before = Pixels(image);
  const std::int32_t refused[][2] = {{0, 5},
                                     {5, 0},
                                     {-1, 1},
                                     {1, kInt32Min},
                                     {16385, 16384},
                                     {kInt32Max, kInt32Max},
                                     {1, static_cast<std::int32_t>(kMaxPixels + 1)}};
  for (const auto& size : refused) {
    EXPECT_FALSE(image.Resize(size[0], size[1])) << "Resize(" << size[0] << ", " << size[1] << ")";
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
  }
  EXPECT_EQ(Pixels(image), before);
}

// Resizing to the same size is not skipped: every pixel goes back to white. Resolution is kept as
// pixels per metre, truncated: 10 dpi is 393.7 per metre, stored as 393, and 20 dpi is 787.4,
// stored as 787.
TEST(BitmapImage, ResizeToTheSameSizeStillWhitensEveryPixel) {
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(4));
  ASSERT_TRUE(image.SetPaletteEntry(3, PixelBgra{1, 2, 3, 4}));
  image.SetResolutionDpi(10, 20);
  ASSERT_TRUE(image.Resize(3, 2));
  Paint(image);

  ASSERT_TRUE(image.Resize(3, 2));
  for (const PixelBgra& p : Pixels(image)) EXPECT_EQ(p, kWhite);
  // Size only: depth, palette and resolution stay.
  EXPECT_EQ(image.BitDepth(), 4);
  EXPECT_EQ(image.PaletteEntry(3), (PixelBgra{1, 2, 3, 4}));
  EXPECT_EQ(image.XPixelsPerMeter(), 393);
  EXPECT_EQ(image.YPixelsPerMeter(), 787);
}

// The count is two to the power of the depth up to 24 bits. At 32 bits it stays at 2^24, since the
// extra byte adds no colours.
TEST(BitmapImage, ColorCountByDepth) {
  const std::int32_t cases[][2] = {{1, 2},      {4, 16},        {8, 256},
                                   {16, 65536}, {24, 16777216}, {32, 16777216}};
  BitmapImage image;
  for (const auto& c : cases) {
    ASSERT_TRUE(image.ChangeBitDepth(c[0]));
    EXPECT_EQ(image.ColorCount(), c[1]) << "at " << c[0] << " bits";
  }
}

// The supported depths are 1, 4, 8, 16, 24 and 32. Any other, negative and huge ones included, is
// refused with the depth and the changed palette left as they were.
TEST(BitmapImage, ChangeBitDepthRefusesUnsupportedDepths) {
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(8));
  ASSERT_TRUE(image.SetPaletteEntry(5, PixelBgra{1, 2, 3, 4}));
  for (const std::int32_t depth : {0, 2, 3, 15, 23, 31, 64, -8, kInt32Max}) {
    EXPECT_FALSE(image.ChangeBitDepth(depth)) << "ChangeBitDepth(" << depth << ")";
  }
  EXPECT_EQ(image.BitDepth(), 8);
  EXPECT_EQ(image.PaletteEntry(5), (PixelBgra{1, 2, 3, 4}));
}

// Setting the depth the image already has is not a no-op: the palette is rebuilt, so both custom
// entries go back to the standard black and white with alpha 0.
TEST(BitmapImage, ChangeBitDepthToTheSameDepthRestoresTheStandardPalette) {
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(8));
  ASSERT_TRUE(image.SetPaletteEntry(0, PixelBgra{1, 2, 3, 4}));
  ASSERT_TRUE(image.SetPaletteEntry(255, PixelBgra{5, 6, 7, 8}));
  ASSERT_TRUE(image.ChangeBitDepth(8));
  EXPECT_EQ(image.PaletteEntry(0), (PixelBgra{0, 0, 0, 0}));
  EXPECT_EQ(image.PaletteEntry(255), (PixelBgra{255, 255, 255, 0}));
}

// 300 dpi is 11811.02 per metre and 150 dpi 5905.5, both truncated. Pixels stay full colour across
// depth changes: neither 24 nor 1 bit alters them.
TEST(BitmapImage, ChangeBitDepthKeepsPixelsSizeAndResolution) {
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(4));
  ASSERT_TRUE(image.Resize(3, 2));
  Paint(image);
  image.SetResolutionDpi(300, 150);
  const std::vector<PixelBgra> before = Pixels(image);

  ASSERT_TRUE(image.ChangeBitDepth(24));
  EXPECT_FALSE(image.HasPalette());
  EXPECT_EQ(image.PaletteEntry(0), kWhite);
  EXPECT_EQ(Pixels(image), before);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.XPixelsPerMeter(), 11811);
  EXPECT_EQ(image.YPixelsPerMeter(), 5905);

  ASSERT_TRUE(image.ChangeBitDepth(1));
  EXPECT_TRUE(image.HasPalette());
  EXPECT_EQ(Pixels(image), before);
}

// Each index outside the palette, and any index at a depth with no palette, reads white and is
// refused on write. All 256 indices are compared to show that no entry changed.
TEST(BitmapImage, PaletteAccessOutsideThePaletteReadsWhiteAndWritesNothing) {
  struct Case {
    std::int32_t depth, index;
  };
  const Case cases[] = {
      {8, 256}, {8, -1}, {8, kInt32Min}, {8, kInt32Max}, {4, 16},  {1, 2},
      {1, -1},  {24, 0}, {16, 0},        {32, 0},        {24, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, index " << c.index);
    BitmapImage image;
    ASSERT_TRUE(image.ChangeBitDepth(c.depth));
    std::vector<PixelBgra> before;
    for (std::int32_t i = 0; i < 256; ++i) before.push_back(image.PaletteEntry(i));

    EXPECT_EQ(image.PaletteEntry(c.index), kWhite);
    EXPECT_FALSE(image.SetPaletteEntry(c.index, PixelBgra{1, 2, 3, 4}));
    for (std::int32_t i = 0; i < 256; ++i) EXPECT_EQ(image.PaletteEntry(i), before[std::size_t(i)]);
  }
}

// Alpha is kept as given, and the neighbouring entry keeps its standard value.
TEST(BitmapImage, SetPaletteEntryStoresAllFourFields) {
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(8));
  EXPECT_TRUE(image.SetPaletteEntry(255, PixelBgra{1, 2, 3, 4}));
  EXPECT_EQ(image.PaletteEntry(255), (PixelBgra{1, 2, 3, 4}));
  EXPECT_EQ(image.PaletteEntry(254), (PixelBgra{255, 255, 0, 0}));
}

// FillStandardPalette answers false at depths without a palette. At 1 bit it overwrites the custom
// entry 0 with standard black.
TEST(BitmapImage, FillStandardPaletteOnlyAtIndexedDepths) {
  for (const std::int32_t depth : {16, 24, 32}) {
    BitmapImage image;
    ASSERT_TRUE(image.ChangeBitDepth(depth));
    EXPECT_FALSE(image.FillStandardPalette()) << depth << " bits";
  }
  BitmapImage image;
  ASSERT_TRUE(image.ChangeBitDepth(1));
  ASSERT_TRUE(image.SetPaletteEntry(0, PixelBgra{7, 7, 7, 7}));
  EXPECT_TRUE(image.FillStandardPalette());
  EXPECT_EQ(image.PaletteEntry(0), (PixelBgra{0, 0, 0, 0}));
}

// Any exponent of zero or below gives 1, 0^0 included. Otherwise the result wraps modulo 2^32:
// 2^31 becomes kInt32Min, 2^32 becomes 0, and (2^31 - 1)^2 leaves 1.
TEST(IntegerPower, RepeatedMultiplicationWrappingModulo2To32) {
  struct Case {
    std::int32_t base, exponent, want;
  };
  const Case cases[] = {
      {2, 0, 1},
      {2, -3, 1},
      {0, 0, 1},
      {5, kInt32Min, 1},
      {3, 4, 81},
      {2, 24, 16777216},
      {-2, 3, -8},
      {2, 31, kInt32Min},
      {2, 32, 0},
      {2, 1000, 0},
      {3, 21, static_cast<std::int32_t>(0x6F7C52B3u)},  // 3^21 = 10460353203, mod 2^32
      {-1, kInt32Max, -1},
      {1, kInt32Max, 1},
      {kInt32Max, 2, 1},  // (2^31 - 1)^2 = 2^62 - 2^32 + 1
      {kInt32Min, 1, kInt32Min},
      {kInt32Min, 2, 0},
      {7, 0x40000000, 1},  // 7 has order dividing 2^30 modulo 2^32
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerPower(c.base, c.exponent), c.want)
        << "IntegerPower(" << c.base << ", " << c.exponent << ")";
  }
}

// Alphas 100 to 115 show whether the copy takes the palette's fourth field along with the colours.
TEST(BitmapImageCopy, IndexedCopyKeepsAChangedPaletteWithAlpha) {
  BitmapImage source;
  ASSERT_TRUE(source.ChangeBitDepth(4));
  for (std::int32_t i = 0; i < 16; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(source.SetPaletteEntry(
        i, PixelBgra{v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2),
                     static_cast<std::uint8_t>(v + 100)}));
  }
  ASSERT_TRUE(source.Resize(3, 2));
  Paint(source);

  const BitmapImage copy(source);
  EXPECT_EQ(copy.BitDepth(), 4);
  for (std::int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(copy.PaletteEntry(i), source.PaletteEntry(i)) << "entry " << i;
  }
  EXPECT_EQ(Pixels(copy), Pixels(source));
}

TEST(BitmapImageCopy, DirectCopyKeepsEveryPixelWithAlpha) {
  BitmapImage source;
  ASSERT_TRUE(source.ChangeBitDepth(32));
  ASSERT_TRUE(source.Resize(4, 5));
  Paint(source);
  const BitmapImage copy(source);
  EXPECT_EQ(copy.BitDepth(), 32);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Height(), 5);
  EXPECT_FALSE(copy.HasPalette());
  EXPECT_EQ(Pixels(copy), Pixels(source));
}

// A copy goes through whole dots per inch, truncating each way. 3780 per metre is 96.01 dpi, kept
// as 96, which gives back 3779. 2834 reads as 71 and gives 2795, and 11811 reads as 299 and gives
// 11771.
TEST(BitmapImageCopy, ResolutionPassesThroughWholeDotsPerInch) {
  struct Case {
    std::int32_t horizontalDpi, verticalDpi;  // 0: leave unset
    std::int32_t wantSourceX, wantSourceY, wantCopyX, wantCopyY;
  };
  const Case cases[] = {
      {0, 0, 3780, 3780, 3779, 3779},       // unset: the read stores 3780 into the source
      {72, 300, 2834, 11811, 2795, 11771},  // 2834 reads as 71, 11811 as 299
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "source at " << c.horizontalDpi << " x " << c.verticalDpi << " dpi");
    BitmapImage source;
    if (c.horizontalDpi != 0) source.SetResolutionDpi(c.horizontalDpi, c.verticalDpi);
    // The source is checked after the copy because the copy's read is what stores 3780 into an
    // unset source.
    const BitmapImage copy(source);
    EXPECT_EQ(source.XPixelsPerMeter(), c.wantSourceX);
    EXPECT_EQ(source.YPixelsPerMeter(), c.wantSourceY);
    EXPECT_EQ(copy.XPixelsPerMeter(), c.wantCopyX);
    EXPECT_EQ(copy.YPixelsPerMeter(), c.wantCopyY);
  }
}

// Changing the copy's pixel and palette entry must leave the source with white and its standard
// black entry 0, so the two share no storage. The assigned image is checked the same way.
TEST(BitmapImageCopy, CopiesShareNoStorage) {
  BitmapImage source;
  ASSERT_TRUE(source.ChangeBitDepth(8));
  ASSERT_TRUE(source.Resize(2, 2));
  BitmapImage copy(source);
  copy.At(0, 0) = PixelBgra{1, 2, 3, 4};
  ASSERT_TRUE(copy.SetPaletteEntry(0, PixelBgra{1, 2, 3, 4}));
  EXPECT_EQ(source.PixelValue(0, 0), kWhite);
  EXPECT_EQ(source.PaletteEntry(0), (PixelBgra{0, 0, 0, 0}));

  BitmapImage assigned;
  assigned = source;
  assigned.At(1, 1) = PixelBgra{5, 6, 7, 8};
  EXPECT_EQ(assigned.BitDepth(), 8);
  EXPECT_EQ(assigned.Width(), 2);
  EXPECT_EQ(source.PixelValue(1, 1), kWhite);
}

// std::vector moves elements while growing only when the move cannot throw; otherwise it copies
// them, and each copy would shift the resolution through whole dots per inch.
static_assert(std::is_nothrow_move_constructible_v<BitmapImage> &&
                  std::is_nothrow_move_assignable_v<BitmapImage>,
              "vectors of images move them instead of copying");

// A move hands over the fields as they are: the copy's trip through whole dots per inch, and its
// read that stores 3780 into an unset resolution, must not happen.
TEST(BitmapImageMove, TakesEveryFieldExactlyAndLeavesTheSourceEmpty) {
  const struct {
    const char* how;
    std::function<BitmapImage(BitmapImage&)> move;
  } ways[] = {
      {"construction", [](BitmapImage& source) { return BitmapImage(std::move(source)); }},
      {"assignment",
       [](BitmapImage& source) {
         // The target is resized first, so the assignment must replace an existing image entirely.
         BitmapImage target;
         EXPECT_TRUE(target.Resize(7, 7));
         target = std::move(source);
         return target;
       }},
  };
  for (const auto& way : ways) {
    for (const bool resolutionSet : {true, false}) {
      SCOPED_TRACE(std::string(way.how) + (resolutionSet ? ", 300 dpi" : ", resolution unset"));
      BitmapImage source;
      ASSERT_TRUE(source.ChangeBitDepth(4));
      ASSERT_TRUE(source.SetPaletteEntry(3, PixelBgra{1, 2, 3, 4}));
      ASSERT_TRUE(source.Resize(3, 2));
      Paint(source);
      if (resolutionSet) source.SetResolutionDpi(300, 72);
      const std::vector<PixelBgra> pixels = Pixels(source);
      // The column pointer is kept to show that the move hands over the pixel buffer itself.
      const PixelBgra* storage = source.Column(0);

      const BitmapImage moved = way.move(source);
      // Moved exactly, 300 and 72 dpi stay 11811 and 2834, and an unset resolution stays 0 instead
      // of becoming 3780.
      EXPECT_EQ(moved.XPixelsPerMeter(), resolutionSet ? 11811 : 0);
      EXPECT_EQ(moved.YPixelsPerMeter(), resolutionSet ? 2834 : 0);
      EXPECT_EQ(moved.BitDepth(), 4);
      EXPECT_EQ(moved.PaletteEntry(3), (PixelBgra{1, 2, 3, 4}));
      EXPECT_EQ(Pixels(moved), pixels);
      EXPECT_EQ(moved.Column(0), storage) << "have the pixels copied";
      // The moved-from source is left at 0 x 0.
      EXPECT_EQ(source.Width(), 0);
      EXPECT_EQ(source.Height(), 0);
    }
  }
}

// The repeated emplace_back calls make the vector reallocate. Only moves keep 11811, where copies
// would end at 11771, and the unset image must stay at 0.
TEST(BitmapImageMove, GrowingAVectorKeepsResolutionsExact) {
  std::vector<BitmapImage> images;
  for (std::int32_t i = 0; i < 20; ++i) {
    images.emplace_back();
    images.back().SetResolutionDpi(300, 300);
  }
  images.emplace_back();  // unset
  for (std::size_t i = 0; i + 1 < images.size(); ++i) {
    EXPECT_EQ(images[i].XPixelsPerMeter(), 11811) << "image " << i;
  }
  EXPECT_EQ(images.back().XPixelsPerMeter(), 0);
  // 11811 reads as 299 dpi, and 299 dpi gives back 11771 per metre.
  BitmapImage copy = images.front();  // the copy stays as it was
  EXPECT_EQ(copy.XPixelsPerMeter(), 11771);
}

}  // namespace
}  // namespace korvel
