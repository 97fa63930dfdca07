// Run: ctest --preset release -R WideSources
// The command reads widely unless told --strict: a top-down, RLE or OS/2 source is whitened,
// rescaled and batch-processed, and written uncompressed and bottom-up at its own depth with its
// palette; a file Pallisk accepts gives Pallisk's bytes in both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "support/bmp_builder.hpp"
#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

// An 8-bit picture of 6 x 4 with its own palette, stored top-down.
std::string TopDown8() {
  BmpBuilder b;
  b.biBitCount = 8;
  b.biWidth = 6;
  b.biHeight = -4;
  for (int i = 0; i < 256; ++i) {
    b.palette.push_back(PixelBgra{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0});
  }
  for (int r = 0; r < 4; ++r) {
    b.pixelData += std::string{char(r), char(r), char(40 * r), char(9), char(r * 50), char(7)};
    b.pixelData += std::string(2, '\0');
  }
  return b.Build();
}

// An RLE8 picture of 3 x 2: a run, an end of line, an absolute run, the end of the picture.
std::string Rle8() {
  BmpBuilder b;
  b.biBitCount = 8;
  b.biCompression = 1;
  b.biWidth = 3;
  b.biHeight = 2;
  for (int i = 0; i < 256; ++i) b.palette.push_back(PixelBgra{0, std::uint8_t(i), 0, 0});
  b.pixelData = std::string("\x03\x10\x00\x00\x00\x03\x20\x30\x40\x00\x00\x01", 12);
  return b.Build();
}

TEST(WideSources, ReadByDefaultRefusedWithStrict) {
  const TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    const char* strictReason;
  } cases[] = {
      {"topdown", TopDown8(), "bad dimensions"},
      {"rle8", Rle8(), "unsupported compression"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File(std::string(c.name) + ".bmp");
    const std::string target = dir.File(std::string(c.name) + "-out.bmp");
    WriteFileBytes(source, c.bytes);

    const CliRun wide = RunCli({source, target, "30"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    // What the toolkit writes for the wide reading: bottom-up, uncompressed, 8 bits, the palette.
    BitmapImage image;
    ASSERT_EQ(image.Load(source.c_str(), ReadOptions{Formats::kWide, kMaxPixels}).status,
              LoadStatus::kLoaded);
    WhitenFlatAreas(image, 30);
    const std::string expected = dir.File("expected.bmp");
    ASSERT_TRUE(image.SaveToFile(expected.c_str()));
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(expected));
    BitmapImage written;
    ASSERT_EQ(written.Load(target.c_str()), LoadStatus::kLoaded);  // the strict reading takes it
    EXPECT_EQ(written.BitDepth(), 8);
    EXPECT_EQ(written.PaletteEntry(200), image.PaletteEntry(200));

    const std::string strictTarget = dir.File("strict-out.bmp");
    const CliRun strict = RunCli({"--strict", source, strictTarget, "30"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find(c.strictReason), std::string::npos) << strict.err;
    EXPECT_FALSE(FileExists(strictTarget));
  }
}

TEST(WideSources, FilesPalliskAcceptsGiveTheSameBytesInBothModes) {
  const TempDir dir;
  BmpBuilder depth16;
  depth16.biBitCount = 16;
  depth16.biCompression = 3;
  depth16.biWidth = 2;
  depth16.masks = {0x7C00, 0x03E0, 0x001F};
  depth16.pixelData = std::string("\x12\x34\x56", 3);  // short: the strict rule repeats words
  BmpBuilder depth24;
  depth24.biHeight = 2;
  depth24.pixelData = std::string("\x10\x20\x30\0\x11\x21\x31\0", 8);
  int n = 0;
  for (const BmpBuilder& b : {depth16, depth24}) {
    const std::string source = dir.File("source" + std::to_string(++n) + ".bmp");
    WriteFileBytes(source, b.Build());
    const std::string wide = dir.File("wide.bmp"), strict = dir.File("strict.bmp");
    ASSERT_EQ(RunCli({source, wide, "5"}).status, 0);
    ASSERT_EQ(RunCli({source, strict, "5", "--strict"}).status, 0);
    EXPECT_EQ(ReadFileBytes(wide), ReadFileBytes(strict));
  }
}

TEST(WideSources, RescaleAndBatchReadWidelyToo) {
  const TempDir dir;
  const std::string source = dir.File("topdown.bmp");
  WriteFileBytes(source, TopDown8());
  const CliRun rescale = RunCli({"rescale", "P", "50", source, dir.File("small.bmp")});
  EXPECT_EQ(rescale.status, 0) << rescale.err;
  const CliRun batch = RunCli({"--out-dir", dir.File("out"), "30", source});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_TRUE(FileExists(dir.File("out/topdown.bmp")));
  const CliRun strictBatch = RunCli({"--strict", "--out-dir", dir.File("out2"), "30", source});
  EXPECT_EQ(strictBatch.status, 1);
  EXPECT_FALSE(FileExists(dir.File("out2/topdown.bmp")));
}

TEST(WideSources, AnAlphaMaskSourceKeepsItsTransparencyInAHeaderWithAlphaMask) {
  const TempDir dir;
  const std::string source =
      std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/wide/topdown-32-v4-alpha.bmp";
  const std::string target = dir.File("out.bmp");
  const CliRun run = RunCli({source, target, "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadFileBytes(target);
  ASSERT_GE(bytes.size(), 14u + 108u);
  const auto le32 = [&bytes](std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(le32(10), 122u);             // bfOffBits
  EXPECT_EQ(le32(14), 108u);             // biSize
  EXPECT_EQ(le32(30), 3u);               // biCompression: bit masks
  EXPECT_EQ(le32(66), 0xFF000000u);      // the alpha mask
  EXPECT_EQ(le32(70), 0x73524742u);      // sRGB
  EXPECT_EQ(std::int32_t(le32(22)), 7);  // bottom-up

  // With threshold 0 only pixels equal in brightness to the one below turn white: every other
  // pixel, its alpha included, is the source's.
  const ReadOptions wide{Formats::kWide, kMaxPixels};
  BitmapImage before, after;
  ASSERT_EQ(before.Load(source.c_str(), wide).status, LoadStatus::kLoaded);
  ASSERT_EQ(after.Load(target.c_str(), wide).status, LoadStatus::kLoaded);
  WhitenFlatAreas(before, 0);
  ASSERT_EQ(after.Width(), before.Width());
  for (std::int32_t y = 0; y < before.Height(); ++y) {
    for (std::int32_t x = 0; x < before.Width(); ++x) {
      ASSERT_EQ(after.PixelValue(x, y), before.PixelValue(x, y)) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace korvel::test
