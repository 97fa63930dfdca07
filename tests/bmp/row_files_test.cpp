// Run: ctest --preset release -R BmpRowFiles
// The public row reader and writer against the in-memory image: the same pixels, the same bytes.
#include "korvel/bmp/row_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvel/image/bitmap_image.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

// Each colour channel is derived from the column and row and wraps modulo 256 in the uint8_t cast,
// so that neighbouring pixels differ; for example, column 10, row 4 gives blue 414, which is
// stored as 158. EXPECT is used here rather than ASSERT because gtest allows ASSERT only in
// functions that return void.
BitmapImage Picture(std::int32_t depth, std::int32_t width, std::int32_t height) {
  BitmapImage image;
  EXPECT_TRUE(image.ChangeBitDepth(depth));
  EXPECT_TRUE(image.Resize(width, height));
  for (std::int32_t c = 0; c < width; ++c) {
    for (std::int32_t r = 0; r < height; ++r) {
      image.At(c, r) = PixelBgra{std::uint8_t(c * 41 + r), std::uint8_t(r * 67 + 5),
                                 std::uint8_t(c * r), std::uint8_t(c + r)};
    }
  }
  return image;
}

TEST(BmpRowFiles, RowsReadAsLoadedAndWrittenAsSaved) {
  test::TempDir dir;
  for (const std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(std::to_string(depth) + " bits");
    BitmapImage image = Picture(depth, 11, 5);
    // The x field is left at zero, so the saved file carries 3780 there, and the reader reports
    // that value. The writer below is given the same zero and must also write 3780, or the final
    // byte comparison fails.
    image.SetPixelsPerMeter(0, 2000);
    const std::string saved = dir.File("saved.bmp");
    ASSERT_TRUE(image.SaveToFile(saved.c_str()));
    BitmapImage loaded;
    ASSERT_EQ(loaded.Load(saved.c_str()), LoadStatus::kLoaded);

    BmpRowReader reader;
    ASSERT_EQ(reader.Open(saved.c_str()).status, LoadStatus::kLoaded);
    EXPECT_EQ(reader.BitDepth(), depth);
    EXPECT_EQ(reader.XPixelsPerMeter(), 3780);
    EXPECT_EQ(reader.YPixelsPerMeter(), 2000);
    std::vector<PixelBgra> palette;
    // All 256 entries are compared, even at 16, 24 and 32 bits. The writer's palette is taken from
    // the source image rather than from the loaded one, so that it gets exactly what SaveToFile
    // wrote.
    for (std::int32_t i = 0; i < 256; ++i) {
      EXPECT_EQ(reader.PaletteEntry(i), loaded.PaletteEntry(i)) << "entry " << i;
      palette.push_back(image.PaletteEntry(i));
    }
    BmpRowWriter writer;
    const std::string streamed = dir.File("streamed.bmp");
    ASSERT_EQ(
        writer
            .Open(streamed.c_str(), depth, reader.Width(), reader.Height(), palette.data(), 0, 2000)
            .status,
        SaveStatus::kSaved);
    std::vector<PixelBgra> row(std::size_t(reader.Width()));
    // The reader returns rows in file order, which is bottom-up. So the first ReadRow yields image
    // row Height-1, and the loop counts r down to match.
    for (std::int32_t r = reader.Height() - 1; r >= 0; --r) {
      ASSERT_TRUE(reader.ReadRow(row.data()));
      for (std::int32_t c = 0; c < reader.Width(); ++c) {
        ASSERT_EQ(row[std::size_t(c)], loaded.PixelValue(c, r)) << "pixel " << c << "," << r;
        // The decoded row is swapped for the source pixels before writing. This lets the writer
        // encode what SaveToFile encoded, since loaded pixels can differ from the source at 16
        // bits and at the indexed depths.
        row[std::size_t(c)] = image.PixelValue(c, r);
      }
      EXPECT_TRUE(writer.WriteRow(row.data()));
    }
    EXPECT_FALSE(reader.ReadRow(row.data())) << "a row past the height";
    EXPECT_FALSE(writer.WriteRow(row.data())) << "a row past the height";
    // The writer is closed before the files are read, so the streamed file is complete when its
    // bytes are compared.
    ASSERT_EQ(writer.Close().status, SaveStatus::kSaved);
    EXPECT_EQ(reader.Close().status, LoadStatus::kLoaded);
    EXPECT_EQ(test::ReadFileBytes(streamed), test::ReadFileBytes(saved));
  }
}

TEST(BmpRowFiles, ShortDataAndRefusals) {
  // 24 bits, 1 x 2, only the bottom row present: the top row reads white with alpha 0.
  test::BmpBuilder file;
  // Four bytes of pixel data make exactly one 24-bit row of width 1: three colour bytes and one
  // pad byte. The second row of the declared height of 2 is absent.
  file.biHeight = 2;
  file.pixelData = std::string("\x01\x02\x03\x00", 4);
  const std::string bytes = file.Build();
  BmpRowReader reader;
  ASSERT_EQ(reader.Open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            LoadStatus::kLoaded);
  PixelBgra pixel;
  EXPECT_TRUE(reader.ReadRow(&pixel));
  EXPECT_EQ(pixel, (PixelBgra{1, 2, 3, 0}));
  // The missing row makes ReadRow answer false, yet it still fills the pixel.
  EXPECT_FALSE(reader.ReadRow(&pixel));
  EXPECT_EQ(pixel, kWhite);

  // The same reader opens the refused data. After that failed open, ReadRow must neither succeed
  // nor write, which the 9s sentinel detects.
  file.biBitCount = 2;
  const std::string refused = file.Build();
  EXPECT_EQ(reader.Open(reinterpret_cast<const std::uint8_t*>(refused.data()), refused.size()),
            LoadStatus::kUnsupportedBitDepth);
  pixel = PixelBgra{9, 9, 9, 9};
  EXPECT_FALSE(reader.ReadRow(&pixel));
  EXPECT_EQ(pixel, (PixelBgra{9, 9, 9, 9})) << "nothing is written before a successful open";

  test::TempDir dir;
  const std::string path = dir.File("out.bmp");
  BmpRowWriter writer;
  struct Case {
    std::int32_t depth, width, height;
  };
  // Depth 2 is unsupported, a zero width or height holds no pixels, and 65536 by 65536 at 24 bits
  // needs 196608 bytes a row, about 12.9 GB of pixel data. Each of these is refused as
  // kInvalidFormat.
  for (const Case c : {Case{2, 1, 1}, Case{24, 0, 1}, Case{24, 1, 0}, Case{24, 65536, 65536}}) {
    EXPECT_EQ(writer.Open(path.c_str(), c.depth, c.width, c.height).status,
              SaveStatus::kInvalidFormat)
        << c.depth << " bits, " << c.width << " x " << c.height;
  }
  EXPECT_FALSE(test::FileExists(path));
  // The failure carries the errno from the open, here ENOENT for the missing folder.
  const SaveResult missing = writer.Open(dir.File("no/such/folder.bmp").c_str(), 24, 1, 1);
  EXPECT_EQ(missing.status, SaveStatus::kCannotOpen);
  EXPECT_EQ(missing.error, ENOENT);
  // Fewer rows than the height: the file is written but incomplete.
  ASSERT_EQ(writer.Open(path.c_str(), 8, 2, 2).status, SaveStatus::kSaved);
  const PixelBgra row[2] = {kWhite, PixelBgra{0, 0, 0, 0}};
  EXPECT_TRUE(writer.WriteRow(row));
  EXPECT_EQ(writer.Close().status, SaveStatus::kIncomplete);
}

TEST(BmpRowFiles, MovedFromReaderAndWriterAnswerAsNeverOpened) {
  const BitmapImage image = Picture(8, 3, 2);
  test::TempDir dir;
  const std::string path = dir.File("in.bmp");
  // Saving goes through a temporary copy because image is const.
  ASSERT_TRUE(BitmapImage(image).SaveToFile(path.c_str()));

  BmpRowReader reader;
  ASSERT_EQ(reader.Open(path.c_str()).status, LoadStatus::kLoaded);
  const BmpRowReader neverOpened;
  // The moved-to reader takes over the open file and its header, including width 3.
  const BmpRowReader taken(std::move(reader));
  EXPECT_EQ(taken.Width(), 3);
  PixelBgra row[3] = {};
  // After the move, the old reader behaves like a default-constructed one: no rows, the same depth
  // and size, and white for entry 0.
  EXPECT_FALSE(reader.ReadRow(row));  // NOLINT(bugprone-use-after-move): what is tested
  EXPECT_EQ(reader.BitDepth(), neverOpened.BitDepth());
  EXPECT_EQ(reader.Width(), neverOpened.Width());
  EXPECT_EQ(reader.Height(), neverOpened.Height());
  EXPECT_EQ(reader.PaletteEntry(0), kWhite);
  ASSERT_EQ(reader.Open(path.c_str()).status, LoadStatus::kLoaded)
      << "a moved-from reader opens again";
  EXPECT_TRUE(reader.ReadRow(row));

  BmpRowWriter writer;
  ASSERT_EQ(writer.Open(dir.File("out.bmp").c_str(), 24, 3, 1).status, SaveStatus::kSaved);
  // Rows are refused by the moved-from writer. Its Close fails with error 0, since no system call
  // failed. The moved-to writer finishes the single row of height 1 and closes as kSaved.
  BmpRowWriter writing(std::move(writer));
  EXPECT_FALSE(writer.WriteRow(row));  // NOLINT(bugprone-use-after-move): what is tested
  const SaveResult closed = writer.Close();
  EXPECT_NE(closed.status, SaveStatus::kSaved);
  EXPECT_EQ(closed.error, 0);
  EXPECT_TRUE(writing.WriteRow(row));
  EXPECT_EQ(writing.Close().status, SaveStatus::kSaved);
}

}  // namespace
}  // namespace korvel
