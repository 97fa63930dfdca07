// Run: ctest --preset release -R WideReading
// The wide reading through the public API: every file the strict reading accepts reads the same,
// top-down rows come out bottom row first from a file, memory or a pipe, and each form that is
// still unreadable is refused with its own reason.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "bmp/stream/wide/bit_field_rows.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/bmp/row_files.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/describe.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

using test::BmpBuilder;

const ReadOptions kWide{Formats::kWide, kMaxPixels};

const std::uint8_t* Bytes(const std::string& file) {
  return reinterpret_cast<const std::uint8_t*>(file.data());
}

// Every pixel, palette entry and field of two images.
void ExpectSameImage(const BitmapImage& have, const BitmapImage& want) {
  ASSERT_EQ(have.Width(), want.Width());
  ASSERT_EQ(have.Height(), want.Height());
  ASSERT_EQ(have.BitDepth(), want.BitDepth());
  EXPECT_EQ(have.XPixelsPerMeter(), want.XPixelsPerMeter());
  EXPECT_EQ(have.YPixelsPerMeter(), want.YPixelsPerMeter());
  for (std::int32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(have.PaletteEntry(i), want.PaletteEntry(i)) << "palette entry " << i;
  }
  for (std::int32_t y = 0; y < have.Height(); ++y) {
    for (std::int32_t x = 0; x < have.Width(); ++x) {
      ASSERT_EQ(have.PixelValue(x, y), want.PixelValue(x, y)) << "pixel " << x << ", " << y;
    }
  }
}

// A 24-bit file of width x height whose stored rows are given top row first when topDown.
std::string File24(std::int32_t width, std::int32_t height, bool topDown) {
  BmpBuilder b;
  b.biWidth = width;
  b.biHeight = topDown ? -height : height;
  for (std::int32_t stored = 0; stored < height; ++stored) {
    const std::int32_t y = topDown ? stored : height - 1 - stored;  // 0 is the top row
    std::vector<PixelBgra> row;
    for (std::int32_t x = 0; x < width; ++x) {
      row.push_back(
          PixelBgra{std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y), 0});
    }
    b.pixelData += test::Row24(row);
  }
  return b.Build();
}

TEST(WideReading, FilesTheStrictReadingAcceptsReadTheSame) {
  BmpBuilder depth16;  // masks, a partial last row: words repeat as the strict reading has them
  depth16.biBitCount = 16;
  depth16.biCompression = 3;
  depth16.biWidth = 3;
  depth16.biHeight = 2;
  depth16.masks = {0xF800, 0x07E0, 0x001F};
  depth16.pixelData = std::string("\x12\x34\x56\x78\x9A\xBC\0\0\xDE", 9);
  BmpBuilder offPalette;  // a palette taken from bfOffBits, cut short by it
  offPalette.biBitCount = 8;
  offPalette.palette = {PixelBgra{1, 2, 3, 4}, PixelBgra{5, 6, 7, 8}};
  offPalette.bfOffBits = 54 + 4;
  offPalette.pixelData = std::string("\x01\0\0\0", 4);
  BmpBuilder os2Misread;  // a 16-byte header the strict reading accepts as 40 bytes
  os2Misread.biSize = 16;
  os2Misread.pixelData = std::string("\x10\x20\x30\0", 4);
  BmpBuilder shortData;  // rows the data does not hold are white
  shortData.biHeight = 3;
  shortData.pixelData = std::string("\x01\x02\x03\0", 4);
  for (const BmpBuilder& b : {depth16, offPalette, os2Misread, shortData}) {
    const std::string file = b.Build();
    BitmapImage strict, wide;
    ASSERT_EQ(strict.Load(Bytes(file), file.size()), LoadStatus::kLoaded);
    ASSERT_EQ(wide.Load(Bytes(file), file.size(), kWide), LoadStatus::kLoaded);
    ExpectSameImage(wide, strict);
  }
}

TEST(WideReading, TopDownRowsFromAFileMemoryAndAPipeEqualTheBottomUpFile) {
  // 70 rows of 3000 bytes: more than one block of rows, read from the file's end.
  const std::string topDown = File24(1000, 70, true);
  const std::string bottomUp = File24(1000, 70, false);
  BitmapImage want;
  ASSERT_EQ(want.Load(Bytes(bottomUp), bottomUp.size()), LoadStatus::kLoaded);

  test::TempDir dir;
  const std::string path = dir.File("topdown.bmp");
  test::WriteFileBytes(path, topDown);
  BitmapImage fromFile, fromMemory;
  ASSERT_EQ(fromFile.Load(path.c_str(), kWide).status, LoadStatus::kLoaded);
  ExpectSameImage(fromFile, want);
  ASSERT_EQ(fromMemory.Load(Bytes(topDown), topDown.size(), kWide), LoadStatus::kLoaded);
  ExpectSameImage(fromMemory, want);
  // The strict reading still refuses it, and Load without options reads strictly.
  BitmapImage strict;
  EXPECT_EQ(strict.Load(path.c_str()), LoadStatus::kInvalidDimensions);

#ifndef _WIN32
  // A pipe cannot seek: the strict attempt's headers are given back and the rows held whole.
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { test::WriteFileBytes(fifo, topDown); });
  BitmapImage fromPipe;
  const LoadStatus status = fromPipe.Load(fifo.c_str(), kWide).status;
  writer.join();
  ASSERT_EQ(status, LoadStatus::kLoaded);
  ExpectSameImage(fromPipe, want);
#endif
}

TEST(WideReading, TopDownRowsMissingFromAShortFileAreZero) {
  std::string file = File24(2, 3, true);
  file.resize(file.size() - 8);  // the bottom row is gone
  BmpRowReader reader;
  ASSERT_EQ(reader.Open(Bytes(file), file.size(), kWide), LoadStatus::kLoaded);
  std::vector<PixelBgra> row(2);
  ASSERT_TRUE(reader.ReadRow(row.data()));  // the bottom row, first
  EXPECT_EQ(row[0], (PixelBgra{0, 0, 0, 0}));
  ASSERT_TRUE(reader.ReadRow(row.data()));
  EXPECT_EQ(row[1], (PixelBgra{8, 3, 0, 0}));  // column 1 of row 1
}

TEST(WideReading, TwoBitFilesLoadAtFourBitsWithTheirPalette) {
  BmpBuilder b;
  b.biBitCount = 2;
  b.biWidth = 5;
  b.biHeight = -1;
  b.palette = {PixelBgra{10, 0, 0, 0}, PixelBgra{0, 20, 0, 0}, PixelBgra{0, 0, 30, 0},
               PixelBgra{40, 40, 40, 0}};
  b.pixelData = std::string("\x1B\xC0\0\0", 4);  // indices 0 1 2 3 3
  const std::string file = b.Build();
  BitmapImage image;
  ASSERT_EQ(image.Load(Bytes(file), file.size(), kWide), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 4);
  const std::int32_t want[] = {0, 1, 2, 3, 3};
  for (std::int32_t x = 0; x < 5; ++x) {
    EXPECT_EQ(image.PixelValue(x, 0), b.palette[std::size_t(want[x])]) << "column " << x;
  }
  for (std::int32_t i = 4; i < 16; ++i) EXPECT_EQ(image.PaletteEntry(i), (PixelBgra{0, 0, 0, 0}));
}

TEST(WideReading, Os2HeadersOfTwelveBytesWithThreeBytePaletteEntries) {
  std::string file = "BM";
  test::PutLe32(file, 14 + 12 + 6 + 4);
  test::PutLe32(file, 0);
  test::PutLe32(file, 14 + 12 + 6);
  test::PutLe32(file, 12);
  test::PutLe16(file, 3);  // width
  test::PutLe16(file, 1);  // height
  test::PutLe16(file, 1);
  test::PutLe16(file, 1);  // bits
  file += std::string("\x01\x02\x03\x04\x05\x06", 6);
  file += std::string("\x40\0\0\0", 4);  // 0 1 0
  BitmapImage image;
  ASSERT_EQ(image.Load(Bytes(file), file.size(), kWide), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 1);
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{1, 2, 3, 0}));
  EXPECT_EQ(image.PixelValue(1, 0), (PixelBgra{4, 5, 6, 0}));
  EXPECT_EQ(image.PixelValue(2, 0), (PixelBgra{1, 2, 3, 0}));
}

TEST(WideReading, BitFieldsAtThirtyTwoBitsWithAlpha) {
  BmpBuilder b;
  b.biBitCount = 32;
  b.biCompression = 6;  // alpha bit fields after a 40-byte header
  b.biWidth = 2;
  b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};  // red in the low byte
  b.pixelData = std::string("\x11\x22\x33\x44\xAA\xBB\xCC\x80", 8);
  const std::string file = b.Build();
  BitmapImage image;
  ASSERT_EQ(image.Load(Bytes(file), file.size(), kWide), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 32);
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{0x33, 0x22, 0x11, 0x44}));
  EXPECT_EQ(image.PixelValue(1, 0), (PixelBgra{0xCC, 0xBB, 0xAA, 0x80}));
}

TEST(WideReading, ChannelsWidenedAndNarrowedAsThePeersDo) {
  const struct {
    std::uint32_t value;
    unsigned bits;
    int widened, narrowed;
  } cases[] = {
      {31, 5, 255, 247},  {16, 5, 132, 127},    {1, 1, 255, 127},    {5, 3, 182, 159},
      {255, 8, 255, 255}, {1023, 10, 255, 254}, {512, 10, 128, 127}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.bits) + " bits");
    EXPECT_EQ(bmp_detail::WidenChannel(c.value, c.bits), c.widened);
    EXPECT_EQ(bmp_detail::NarrowChannel(c.value, c.bits), c.narrowed);
  }
}

TEST(WideReading, WhatStaysUnreadableHasItsOwnReason) {
  const auto with = [](auto change) {
    BmpBuilder b;
    change(b);
    return b.Build();
  };
  const struct {
    const char* name;
    std::string file;
    LoadStatus want;
  } cases[] = {
      {"JPEG", with([](BmpBuilder& b) { b.biCompression = 4; }), LoadStatus::kJpegPayload},
      {"PNG", with([](BmpBuilder& b) { b.biCompression = 5; }), LoadStatus::kPngPayload},
      {"64 bits", with([](BmpBuilder& b) { b.biBitCount = 64; }), LoadStatus::kSixtyFourBits},
      {"Huffman 1D", with([](BmpBuilder& b) {
         b.biSize = 64;
         b.biBitCount = 1;
         b.biCompression = 3;
         b.extraHeader = std::string(24, '\0');
       }),
       LoadStatus::kHuffman1D},
      {"24-bit run lengths", with([](BmpBuilder& b) {
         b.biSize = 64;
         b.biCompression = 4;
         b.extraHeader = std::string(24, '\0');
       }),
       LoadStatus::kRunLengths24},
      {"RLE8 at 4 bits", with([](BmpBuilder& b) {
         b.biBitCount = 4;
         b.biCompression = 1;
       }),
       LoadStatus::kUnsupportedCompression},
      {"bit fields at 24 bits", with([](BmpBuilder& b) { b.biCompression = 3; }),
       LoadStatus::kUnsupportedCompression},
      {"3 bits", with([](BmpBuilder& b) { b.biBitCount = 3; }), LoadStatus::kUnsupportedBitDepth},
      {"header of 8 bytes", with([](BmpBuilder& b) {
         b.biSize = 8;
         b.biCompression = 1;
       }),
       LoadStatus::kUnknownHeaderSize},
      {"top-down beyond the limit", with([](BmpBuilder& b) {
         b.biWidth = 1 << 15;
         b.biHeight = -(1 << 14);
       }),
       LoadStatus::kOverPixelLimit},
      {"top-down height of 2^31 rows", with([](BmpBuilder& b) { b.biHeight = INT32_MIN; }),
       LoadStatus::kOverPixelLimit},
      {"truncated masks", with([](BmpBuilder& b) {
                            b.biBitCount = 32;
                            b.biCompression = 3;
                          }).substr(0, 60),
       LoadStatus::kTruncatedHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapImage image;
    EXPECT_EQ(image.Load(Bytes(c.file), c.file.size(), kWide), c.want);
  }
  // The caller's limit binds the wide reading too, before anything is allocated.
  const std::string topDown = File24(4, 4, true);
  BitmapImage image;
  EXPECT_EQ(image.Load(Bytes(topDown), topDown.size(), ReadOptions{Formats::kWide, 15}),
            LoadStatus::kOverCallerPixelLimit);
  EXPECT_STREQ(Describe(LoadStatus::kJpegPayload), "compressed with JPEG: not supported");
}

}  // namespace
}  // namespace korvel
