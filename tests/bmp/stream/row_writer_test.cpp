// Run: ctest --preset release -R RowWriter
// The row writer gives the bytes SaveToFile gives, to a file or to memory, and reports a failed
// write with its errno.
#include "bmp/stream/row_writer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/image_io/save.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "support/temp_dir.hpp"

namespace korvel::bmp_detail {
namespace {

// Each channel is computed from the column and row and wrapped to 8 bits, so neighbouring pixels
// and rows differ, and SetPixelsPerMeter gets one zero and one nonzero value so both header fields
// are compared.
BitmapImage Picture(std::int32_t depth, std::int32_t width, std::int32_t height) {
  BitmapImage image;
  EXPECT_TRUE(image.ChangeBitDepth(depth));
  EXPECT_TRUE(image.Resize(width, height));
  for (std::int32_t c = 0; c < width; ++c) {
    for (std::int32_t r = 0; r < height; ++r) {
      image.At(c, r) = PixelBgra{std::uint8_t(c * 37 + r), std::uint8_t(r * 59),
                                 std::uint8_t(c ^ r), std::uint8_t(c + 3 * r)};
    }
  }
  image.SetPixelsPerMeter(0, 1234);
  return image;
}

// The pixels of one row, left to right, in the form WriteRow takes.
std::vector<PixelBgra> Row(const BitmapImage& image, std::int32_t row) {
  std::vector<PixelBgra> pixels;
  for (std::int32_t c = 0; c < image.Width(); ++c) pixels.push_back(image.PixelValue(c, row));
  return pixels;
}

// Each depth is tried at widths 1, 3 and 9, so rows end both on and off a four-byte boundary; the
// file SaveToFile writes is the expected output for both the memory and the file writer.
TEST(RowWriter, RowsGiveTheBytesSaveToFileGives) {
  test::TempDir dir;
  for (const std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
    for (const std::int32_t width : {1, 3, 9}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, width " + std::to_string(width));
      BitmapImage image = Picture(depth, width, 3);
      const std::string saved = dir.File("saved.bmp");
      ASSERT_TRUE(image.SaveToFile(saved.c_str()));
      const std::string want = test::ReadFileBytes(saved);

      std::vector<std::uint8_t> memory;
      RowWriter toMemory;
      // Opening to memory returns nothing that is checked here; only the final bytes are compared.
      toMemory.Open(&memory, FormatOf(image));
      const std::string streamed = dir.File("streamed.bmp");
      RowWriter toFile;
      ASSERT_TRUE(toFile.Open(streamed.c_str(), FormatOf(image)));
      // Rows go from the last row index down to 0, and the same order must give SaveToFile's
      // bytes.
      for (std::int32_t row = image.Height() - 1; row >= 0; --row) {
        EXPECT_TRUE(toMemory.WriteRow(Row(image, row).data()));
        EXPECT_TRUE(toFile.WriteRow(Row(image, row).data()));
      }
      EXPECT_TRUE(toMemory.Close());
      EXPECT_TRUE(toFile.Close());
      EXPECT_EQ(std::string(memory.begin(), memory.end()), want);
      EXPECT_EQ(test::ReadFileBytes(streamed), want);
    }
  }
}

// WriteFileRow copies stored rows byte for byte, padding included: the bottom row's two zeros and
// the top row's 13 and 14 reach memory unchanged.
TEST(RowWriter, StoredRowsAreWrittenAsGiven) {
  RowFormat format;
  format.width = 2;
  format.height = 2;
  std::vector<std::uint8_t> memory;
  RowWriter writer;
  writer.Open(&memory, format);
  ASSERT_EQ(writer.RowLength(), 8);
  const std::uint8_t bottom[8] = {1, 2, 3, 4, 5, 6, 0, 0}, top[8] = {7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_TRUE(writer.WriteFileRow(bottom));
  EXPECT_TRUE(writer.WriteFileRow(top));
  EXPECT_TRUE(writer.Close());
  // 54 header bytes are followed by two rows of 8 bytes.
  EXPECT_EQ(memory.size(), 54u + 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + 54, memory.end()),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// Every write to /dev/full fails with ENOSPC; 1000 pixels at 32 bits make 4000-byte rows, so 1 row
// fails only at Close while 2000 rows make some WriteRow fail first.
TEST(RowWriter, AFailedWriteAnswersFalseWithItsErrno) {
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // Small files fail only when the close flushes them; large ones already in a row.
  for (const std::int32_t height : {1, 2000}) {
    SCOPED_TRACE("height " + std::to_string(height));
    RowFormat format;
    format.bitDepth = 32;
    format.width = 1000;
    format.height = height;
    RowWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full", format));
    const std::vector<PixelBgra> row(1000);
    bool allWritten = true;
    // allWritten stays true only if every WriteRow answered true.
    for (std::int32_t k = 0; k < height; ++k) allWritten &= writer.WriteRow(row.data());
    EXPECT_EQ(allWritten, height == 1);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.Error(), ENOSPC);
  }
}

// The parent directory does not exist, so Open fails and leaves no file behind.
TEST(RowWriter, APathThatCannotBeOpenedAnswersFalse) {
  test::TempDir dir;
  RowWriter writer;
  EXPECT_FALSE(writer.Open(dir.File("missing/out.bmp").c_str(), RowFormat{}));
  EXPECT_FALSE(test::FileExists(dir.File("missing/out.bmp")));
}

}  // namespace
}  // namespace korvel::bmp_detail
