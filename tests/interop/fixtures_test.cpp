// Run: ctest --preset release -R InteropFixtures
// Files written by ImageMagick and Pillow (tests/fixtures/interop/, made by
// tools/make-interop-fixtures.sh) load with the colours they were made from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/bmp/load_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace {

// Channels are listed red, green, blue, the reverse of PixelBgra's field order, so the tables read
// as the generating script's colours.
struct Rgb {
  std::uint8_t red, green, blue;
};

// The colour tables and the pattern of tools/make-interop-fixtures.sh.
const std::vector<Rgb> kMono = {{0, 0, 0}, {255, 255, 255}};
const std::vector<Rgb> kGreys = {{0, 0, 0},       {32, 32, 32},    {64, 64, 64},
                                 {132, 132, 132}, {200, 200, 200}, {255, 255, 255}};
// Colours256 starts with these ten entries and appends fourteen more, 24 in all; the fixture depth
// decides which table a file is checked against.
const std::vector<Rgb> kColours16 = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                     {0, 0, 255},   {255, 255, 0},   {0, 255, 255}, {132, 132, 132},
                                     {132, 0, 255}, {0, 132, 132}};
std::vector<Rgb> Colours256() {
  std::vector<Rgb> table = kColours16;
  const std::vector<Rgb> more = {{32, 64, 132},  {255, 132, 0},  {0, 132, 255},   {64, 64, 64},
                                 {132, 255, 32}, {255, 32, 132}, {32, 32, 32},    {0, 64, 0},
                                 {64, 0, 0},     {0, 0, 64},     {132, 132, 255}, {255, 255, 132},
                                 {32, 255, 255}, {200, 200, 200}};
  table.insert(table.end(), more.begin(), more.end());
  return table;
}
constexpr std::int32_t kWidth = 9, kHeight = 4;
// Which table entry a pixel shows: (x + 3y) mod table size. For example, x = 8, y = 3 with the six
// greys gives 17 mod 6 = 5, white; with kMono the index alternates along a row.
int Index(std::int32_t x, std::int32_t y, std::size_t n) {
  return int((x + 3 * y) % int(n));
}
// Alpha expected from 32-bit rows, wrapping at 256: x = 8, y = 3 gives 341 mod 256 = 85.
std::uint8_t PatternAlpha(std::int32_t x, std::int32_t y) {
  return std::uint8_t((x * 40 + y * 7) % 256);
}

// kTopFiveBits marks 16-bit files, whose fields hold only the high bits of each channel; green in
// 565 keeps six, but only the five common to both masks are compared.
enum class Keeps { kAll, kTopFiveBits };
// Where a pixel's alpha comes from: 32-bit rows carry it; indexed pixels take their palette
// entry's fourth byte, which Pillow fills with the grey level in its grey palettes.
enum class Alpha { kZero, kPattern, kGreyLevel };

struct Fixture {
  const char* file;
  std::int32_t depth;
  std::vector<Rgb> table;
  Keeps keeps;
  Alpha alpha;
};

std::string Describe(PixelBgra p) {
  return std::to_string(p.blue) + "," + std::to_string(p.green) + "," + std::to_string(p.red) +
         " alpha " + std::to_string(p.alpha);
}

// Built from the KORVEL_SOURCE_DIR macro, so the files are found whatever directory the test runs
// from.
std::string FixturePath(const char* name) {
  return std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/interop/" + name;
}

TEST(InteropFixtures, LoadWithTheColoursTheyWereMadeFrom) {
  const Fixture fixtures[] = {
      {"pillow-1bit.bmp", 1, kMono, Keeps::kAll, Alpha::kGreyLevel},
      {"imagemagick-1bit.bmp", 1, kMono, Keeps::kAll, Alpha::kZero},
      {"imagemagick-1bit-v4-header.bmp", 1, kMono, Keeps::kAll, Alpha::kZero},
      {"imagemagick-4bit-palette.bmp", 4, kColours16, Keeps::kAll, Alpha::kZero},
      {"imagemagick-4bit-palette-v5-header.bmp", 4, kColours16, Keeps::kAll, Alpha::kZero},
      {"pillow-8bit-grey.bmp", 8, kGreys, Keeps::kAll, Alpha::kGreyLevel},
      {"pillow-8bit-palette.bmp", 8, Colours256(), Keeps::kAll, Alpha::kZero},
      {"imagemagick-8bit-palette.bmp", 8, Colours256(), Keeps::kAll, Alpha::kZero},
      {"imagemagick-8bit-palette-v5-header.bmp", 8, Colours256(), Keeps::kAll, Alpha::kZero},
      {"imagemagick-16bit-rgb565-masks-v5-header.bmp", 16, kColours16, Keeps::kTopFiveBits,
       Alpha::kZero},
      {"imagemagick-16bit-rgb555-masks-v5-header.bmp", 16, kColours16, Keeps::kTopFiveBits,
       Alpha::kZero},
      {"pillow-24bit.bmp", 24, Colours256(), Keeps::kAll, Alpha::kZero},
      {"imagemagick-24bit-v5-header.bmp", 24, Colours256(), Keeps::kAll, Alpha::kZero},
      {"pillow-32bit-alpha.bmp", 32, Colours256(), Keeps::kAll, Alpha::kPattern},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    BitmapImage image;
    // An ASSERT failure here returns from the whole test, so the fixtures after a file that fails
    // to load are not checked.
    ASSERT_EQ(image.Load(FixturePath(f.file).c_str()), LoadStatus::kLoaded);
    EXPECT_EQ(image.BitDepth(), f.depth);
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    // Clearing the low three bits matches what a 5-bit field keeps: 132 & 0xF8 = 128, while 255
    // stays 248.
    const std::uint8_t mask = f.keeps == Keeps::kTopFiveBits ? 0xF8 : 0xFF;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        const Rgb rgb = f.table[std::size_t(Index(x, y, f.table.size()))];
        // kGreyLevel takes the red byte, which equals green and blue in the grey and mono tables
        // it is used with.
        const std::uint8_t alpha = f.alpha == Alpha::kPattern     ? PatternAlpha(x, y)
                                   : f.alpha == Alpha::kGreyLevel ? rgb.red
                                                                  : std::uint8_t(0);
        const PixelBgra want{std::uint8_t(rgb.blue & mask), std::uint8_t(rgb.green & mask),
                             std::uint8_t(rgb.red & mask), alpha};
        // EXPECT rather than ASSERT, so every wrong pixel of a file is reported, not just the
        // first.
        EXPECT_EQ(image.PixelValue(x, y), want)
            << "pixel " << x << "," << y << ": have " << Describe(image.PixelValue(x, y))
            << ", want " << Describe(want);
      }
    }
  }
}

// A run-length-encoded file is not decoded; loading must report the specific compression status,
// not a generic failure.
TEST(InteropFixtures, RunLengthEncodedFileIsRefused) {
  BitmapImage image;
  EXPECT_EQ(image.Load(FixturePath("imagemagick-8bit-rle.bmp").c_str()),
            LoadStatus::kUnsupportedCompression);
}

}  // namespace
}  // namespace korvel
