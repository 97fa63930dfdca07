// The row-by-row filter against the in-memory path: for each file, the rows RowWhitener writes
// must be exactly the rows that loading it, WhitenFlatAreas and SaveToFile write.
// Run: ctest --preset release -R RowWhitener
#include "ops/row_whitener.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "korvel/bmp/headers.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

struct Picture {
  test::BmpBuilder file;
  std::vector<std::int32_t> thresholds;
};

std::int64_t RowBytes(const test::BmpBuilder& file) {
  return RowLength(file.biBitCount, file.biWidth);
}

class RowWhitenerTest : public testing::Test {
 protected:
  // The pixel rows of the file that load + WhitenFlatAreas + SaveToFile write.
  std::string InMemory(const std::string& bytes, std::int32_t threshold) {
    const std::string in = dir_.File("in.bmp"), out = dir_.File("out.bmp");
    test::WriteFileBytes(in, bytes);
    BitmapImage image;
    EXPECT_TRUE(image.LoadFromFile(in.c_str()));
    WhitenFlatAreas(image, threshold);
    EXPECT_TRUE(image.SaveToFile(out.c_str()));
    const std::string written = test::ReadFileBytes(out);
    const std::size_t offBits =
        written.size() >= 14
            ? std::size_t(std::uint8_t(written[10])) | std::size_t(std::uint8_t(written[11])) << 8
            : 0;
    return written.substr(offBits);
  }

  // The same rows through RowWhitener, fed the stored rows as a reader hands them out: the
  // palette as loaded, the masks in use, and nullptr from the first incomplete row on.
  std::string RowByRow(const test::BmpBuilder& file, std::int32_t threshold) {
    const std::string in = dir_.File("in.bmp");
    test::WriteFileBytes(in, file.Build());
    BitmapImage loaded;
    EXPECT_TRUE(loaded.LoadFromFile(in.c_str()));
    std::vector<PixelBgra> palette;
    for (std::int32_t i = 0; i < 256; ++i) palette.push_back(loaded.PaletteEntry(i));
    std::uint16_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (file.biCompression == 3) {
      for (std::size_t i = 0; i < 3; ++i) masks[i] = static_cast<std::uint16_t>(file.masks[i]);
    }
    RowWhitener whitener(file.biBitCount, file.biWidth, palette.data(), masks, threshold);
    const auto rowLength = std::size_t(RowBytes(file));
    EXPECT_EQ(whitener.RowLength(), std::int64_t(rowLength));
    std::string out;
    std::vector<std::uint8_t> target(rowLength, 0xAB);  // no byte may survive from a row before
    for (std::int32_t k = 0; k < file.biHeight; ++k) {
      const std::size_t at = std::size_t(k) * rowLength;
      const bool complete = at + rowLength <= file.pixelData.size();
      whitener.WhitenRow(
          complete ? reinterpret_cast<const std::uint8_t*>(file.pixelData.data() + at) : nullptr,
          target.data());
      out.append(reinterpret_cast<const char*>(target.data()), rowLength);
    }
    return out;
  }

  void ExpectSameRows(const Picture& picture) {
    for (const std::int32_t threshold : picture.thresholds) {
      SCOPED_TRACE(testing::Message() << "threshold " << threshold);
      EXPECT_EQ(RowByRow(picture.file, threshold), InMemory(picture.file.Build(), threshold));
    }
  }

  test::TempDir dir_;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A pixel of 24 or 32 bits with the given brightness, channels unequal.
std::string Pixel(int sum, int bytes, int alpha = 0x5A) {
  const int blue = sum < 255 ? sum : 255;
  const int green = sum - blue < 255 ? sum - blue : 255;
  std::string out = Bytes({blue, green, sum - blue - green});
  if (bytes == 4) out += static_cast<char>(alpha);
  return out;
}

// Columns given top to bottom as brightness sums; rows stored bottom-up with pad bytes `pad`.
test::BmpBuilder Direct(int bits, const std::vector<std::vector<int>>& columns, char pad = '\0') {
  test::BmpBuilder file;
  file.biBitCount = static_cast<std::uint16_t>(bits);
  file.biWidth = std::int32_t(columns.size());
  file.biHeight = std::int32_t(columns[0].size());
  for (std::int32_t r = file.biHeight - 1; r >= 0; --r) {
    std::string row;
    for (const auto& column : columns) row += Pixel(column[std::size_t(r)], bits / 8, 0x40 + r);
    while (std::int64_t(row.size()) < RowBytes(file)) row += pad;
    file.pixelData += row;
  }
  return file;
}

TEST_F(RowWhitenerTest, TheBottomRowAndTheLastColumnFilteredTwice) {
  // 750 above 300 above 300: any column keeps the top and whitens the two below; the last
  // column's second pass also whitens the top, 15 from the white the first pass left below it.
  const std::vector<int> column = {750, 300, 300};
  const std::vector<std::int32_t> thresholds = {-1, 0, 14, 15, 20, 449, 450, 764, 765};
  const Picture cases[] = {
      {Direct(24, {column, column, column}), thresholds},
      {Direct(32, {column, column}), thresholds},
      {Direct(24, {column}), thresholds},                   // one column: it is the last one
      {Direct(32, {{0}, {765}, {1}}, '\x77'), thresholds},  // one row: compared with itself
      {Direct(24, {{0, 765, 1, 0}, {765, 0, 765, 0}}, '\x77'),
       {kInt32Min, -1, 0, 1, 764, 765, kInt32Max}},
  };
  for (const Picture& picture : cases) ExpectSameRows(picture);
}

TEST_F(RowWhitenerTest, RowsPastTheDataAreWhite) {
  test::BmpBuilder file = Direct(24, {{10, 20, 30, 40}, {10, 10, 10, 765}, {600, 610, 5, 0}});
  const std::string full = file.pixelData;
  for (const std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(12), std::size_t(13),
                                std::size_t(36), full.size() - 1}) {
    SCOPED_TRACE(testing::Message() << "data cut after " << cut << " bytes");
    file.pixelData = full.substr(0, cut);
    ExpectSameRows({file, {-1, 0, 10, 765}});
  }
}

// Random pictures at every depth, of a few colours so that brightness differences are often
// small, with garbage in pad bytes and unused index bits.
struct RandomCase {
  int bits;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t seed;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks = {};
  // 1, 4 and 8 bits: palette entries in the file (others are white, alpha 0), drawn from this
  // many colours, so that entries repeat and tie.
  int entries = 256;
  int colours = 5;
  bool cut = false;  // data ends inside a row, part way up
};

test::BmpBuilder RandomFile(const RandomCase& c) {
  std::mt19937 random(c.seed);
  const auto byte = [&random] { return static_cast<int>(random() & 0xFF); };
  test::BmpBuilder file;
  file.biBitCount = static_cast<std::uint16_t>(c.bits);
  file.biWidth = c.width;
  file.biHeight = c.height;
  file.biCompression = c.compression;
  file.masks = c.masks;
  std::vector<std::string> colours;  // raw pixel bytes to draw from
  for (int i = 0; i < c.colours; ++i) {
    colours.push_back(Bytes({byte(), byte(), byte(), byte()}).substr(0, std::size_t(c.bits / 8)));
  }
  if (c.bits <= 8) {
    std::vector<PixelBgra> drawn;
    for (int i = 0; i < c.colours; ++i) {
      // Never white: the nearest index of white is then a genuine search.
      drawn.push_back(PixelBgra{std::uint8_t(byte() % 255), std::uint8_t(byte()),
                                std::uint8_t(byte()), std::uint8_t(byte())});
    }
    for (int i = 0; i < c.entries && i < (1 << c.bits); ++i) {
      file.palette.push_back(drawn[random() % drawn.size()]);
    }
  }
  const std::int64_t rowLength = RowBytes(file);
  for (std::int32_t k = 0; k < c.height; ++k) {
    std::string row;
    if (c.bits <= 8) {
      for (std::int64_t i = 0; i < rowLength; ++i) row += static_cast<char>(byte());
    } else {
      for (std::int32_t x = 0; x < c.width; ++x) row += colours[random() % colours.size()];
      while (std::int64_t(row.size()) < rowLength) row += static_cast<char>(byte());
    }
    file.pixelData += row;
  }
  if (c.cut) file.pixelData.resize(file.pixelData.size() / 2 + 1);
  return file;
}

TEST_F(RowWhitenerTest, RandomPicturesAtEveryDepth) {
  const std::vector<std::uint32_t> masks555 = {0x7C00, 0x03E0, 0x001F};
  const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
  // No red, green overlapping blue, a mask wider than 5 bits, junk in the high half.
  const std::vector<std::uint32_t> oddMasks = {0, 0x0FF0, 0xFFFF0F0F};
  const RandomCase cases[] = {
      {1, 1, 1, 1},
      {1, 9, 4, 2},
      {1, 17, 5, 3},
      {1, 64, 3, 4, 0, {}, 2, 2, true},
      {4, 1, 3, 5},
      {4, 3, 4, 6},
      {4, 8, 5, 7, 0, {}, 16, 16},
      {4, 5, 6, 8, 0, {}, 9, 3, true},
      {8, 1, 2, 9},
      {8, 3, 5, 10},
      {8, 13, 6, 11, 0, {}, 256, 40},
      {8, 6, 4, 12, 0, {}, 0, 1},  // no entry in the file: every entry white, alpha 0
      {8, 7, 7, 13, 0, {}, 17, 3, true},
      {16, 1, 4, 14},
      {16, 3, 5, 15, 3, masks565},
      {16, 4, 4, 16, 3, masks555},
      {16, 5, 6, 17, 3, oddMasks},
      // Whole vectors of words and a rest, and the last column after them.
      {16, 37, 5, 24, 3, masks565},
      {16, 32, 4, 25},
      {24, 1, 5, 18},
      {24, 2, 3, 19},
      {24, 7, 6, 20, 0, {}, 0, 3, true},
      {32, 1, 1, 21},
      {32, 5, 4, 22},
      {32, 6, 5, 23, 0, {}, 0, 2, true},
  };
  // 7 and 8: either side of the smallest difference at 16 bits, where brightness steps by 8.
  const std::vector<std::int32_t> thresholds = {kInt32Min, -1,  0,   1,   2,   7,        8,
                                                40,        120, 400, 764, 765, kInt32Max};
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, " << c.width << " x " << c.height << ", seed " << c.seed);
    ExpectSameRows({RandomFile(c), thresholds});
  }
}

}  // namespace
}  // namespace korvel
