// Run: ctest --preset release -R 'Load'
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/describe.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

using test::BmpBuilder;

using test::Row24;

// Each value becomes one char, so byte values such as 255 or 0xFF keep their bit pattern even
// where char is signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Channels are built from v = seed + i, which wraps modulo 256, and alpha is 200 - i, cast to a
// byte. For example, seed 40 and i 3 give {43, 126, 50, 197}, and i 255 gives alpha 201.
std::vector<PixelBgra> Palette(std::size_t count, std::uint8_t seed) {
  std::vector<PixelBgra> out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint8_t>(seed + i);
    out.push_back(PixelBgra{v, static_cast<std::uint8_t>(v ^ 0x55),
                            static_cast<std::uint8_t>(v + 7), static_cast<std::uint8_t>(200 - i)});
  }
  return out;
}

// Everything a refused load must leave alone.
struct Snapshot {
  // Records depth, size, resolution, all 256 palette indexes whatever the depth, and every pixel.
  // This lets a comparison catch a change anywhere, including palette slots beyond the depth's
  // count.
  explicit Snapshot(const BitmapImage& image)
      : depth(image.BitDepth()),
        width(image.Width()),
        height(image.Height()),
        x(image.XPixelsPerMeter()),
        y(image.YPixelsPerMeter()) {
    for (std::int32_t i = 0; i < 256; ++i) palette.push_back(image.PaletteEntry(i));
    // Pixels are taken column by column. The order only has to match between two snapshots,
    // because ExpectSame compares the vectors whole.
    for (std::int32_t c = 0; c < width; ++c) {
      for (std::int32_t r = 0; r < height; ++r) pixels.push_back(image.PixelValue(c, r));
    }
  }
  std::int32_t depth, width, height, x, y;
  std::vector<PixelBgra> palette, pixels;
};

// Each field has its own EXPECT, so a failing load reports every part it changed, not only the
// first.
void ExpectSame(const Snapshot& have, const Snapshot& want) {
  EXPECT_EQ(have.depth, want.depth);
  EXPECT_EQ(have.width, want.width);
  EXPECT_EQ(have.height, want.height);
  EXPECT_EQ(have.x, want.x);
  EXPECT_EQ(have.y, want.y);
  EXPECT_EQ(have.palette, want.palette);
  EXPECT_EQ(have.pixels, want.pixels);
}

// A 4-bit 3 x 2 image whose every part differs from what a load or a reset produces.
BitmapImage Prepared() {
  BitmapImage image;
  // The order matters: the depth must be set before entry 2 is written, and Resize must come
  // before At(1, 1) names a pixel inside 3 x 2.
  EXPECT_TRUE(image.ChangeBitDepth(4));
  EXPECT_TRUE(image.SetPaletteEntry(2, PixelBgra{1, 2, 3, 4}));
  EXPECT_TRUE(image.Resize(3, 2));
  image.At(1, 1) = PixelBgra{9, 8, 7, 6};
  // 100 / 0.0254 gives 3937.0... and 200 / 0.0254 gives 7874.0.... Refusals that come before the
  // headers are read expect these two values to survive.
  image.SetResolutionDpi(100, 200);  // 3937 and 7874 pixels per metre
  return image;
}

// Every Write reuses the name in.bmp inside the test's own TempDir, so each write replaces the
// bytes behind any path returned earlier.
class LoadTest : public testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    const std::string path = dir_.File("in.bmp");
    test::WriteFileBytes(path, bytes);
    return path;
  }
  LoadStatus LoadBytes(BitmapImage& image, const std::string& bytes) {
    // The temporary path string lives until the end of the full expression, so its c_str stays
    // valid for the whole Load call.
    return image.Load(Write(bytes).c_str());
  }
  test::TempDir dir_;
};

// Every refusal here leaves a 1 x 1, 1-bit image with a black and white palette. The resolution
// keeps the prepared 3937 and 7874 when the file cannot be opened or the headers are short, and
// takes the file's 500 and -7 once the headers were read.
TEST_F(LoadTest, RefusalsResetToOnePixelOfOneBit) {
  struct Case {
    const char* name;
    std::string bytes;  // written to the file, unless missing
    bool missing;
    LoadStatus want;
    std::int32_t wantX, wantY;  // the prepared image holds 3937 and 7874
  };
  // Builds a valid 2 x 2, 24-bit file with resolution 500 and -7, and lets the lambda change
  // fields before Build. Each case therefore differs from the valid file only where it says.
  const auto with = [](auto change) {
    BmpBuilder b;
    b.biXPelsPerMeter = 500;
    b.biYPelsPerMeter = -7;
    b.biWidth = 2;
    b.biHeight = 2;
    b.pixelData = Row24({kWhite, kWhite}) + Row24({kWhite, kWhite});
    change(b);
    return b.Build();
  };
  // Prefixes of this file give the truncation cases. 53 bytes is one short of 14 + 40 = 54.
  const std::string valid = with([](BmpBuilder&) {});
  const Case cases[] = {
      {"missing file", "", true, LoadStatus::kCannotOpen, 3937, 7874},
      {"empty file", "", false, LoadStatus::kTruncatedHeader, 3937, 7874},
      // One byte cannot deliver bfType, which keeps its initial "BM".
      {"one byte", "B", false, LoadStatus::kTruncatedHeader, 3937, 7874},
      {"headers one byte short", valid.substr(0, 53), false, LoadStatus::kTruncatedHeader, 3937,
       7874},
      {"headers end inside biXPelsPerMeter", valid.substr(0, 40), false,
       LoadStatus::kTruncatedHeader, 3937, 7874},
      {"run-length 8 bits", with([](BmpBuilder& b) { b.biBitCount = 8, b.biCompression = 1; }),
       false, LoadStatus::kUnsupportedCompression, 500, -7},
      {"run-length 4 bits", with([](BmpBuilder& b) { b.biBitCount = 4, b.biCompression = 2; }),
       false, LoadStatus::kUnsupportedCompression, 500, -7},
      {"compression 4", with([](BmpBuilder& b) { b.biCompression = 4; }), false,
       LoadStatus::kUnsupportedCompression, 500, -7},
      {"masks at 32 bits", with([](BmpBuilder& b) { b.biBitCount = 32, b.biCompression = 3; }),
       false, LoadStatus::kUnsupportedCompression, 500, -7},
      {"2 bits", with([](BmpBuilder& b) { b.biBitCount = 2; }), false,
       LoadStatus::kUnsupportedBitDepth, 500, -7},
      {"0 bits", with([](BmpBuilder& b) { b.biBitCount = 0; }), false,
       LoadStatus::kUnsupportedBitDepth, 500, -7},
      {"top-down rows", with([](BmpBuilder& b) { b.biHeight = -10; }), false,
       LoadStatus::kInvalidDimensions, 500, -7},
      {"width 0", with([](BmpBuilder& b) { b.biWidth = 0; }), false, LoadStatus::kInvalidDimensions,
       500, -7},
      {"16385 x 16385", with([](BmpBuilder& b) { b.biWidth = 16385, b.biHeight = 16385; }), false,
       LoadStatus::kOverPixelLimit, 500, -7},
      {"65536 x 65536, 2^32 pixels",
       with([](BmpBuilder& b) { b.biWidth = 65536, b.biHeight = 65536; }), false,
       LoadStatus::kOverPixelLimit, 500, -7},
      {"int32 max squared at 1 bit", with([](BmpBuilder& b) {
         // 0x7FFFFFFF squared is about 4.6e18, far past both int32 and uint32. The case checks
         // that this still gives kOverPixelLimit rather than a wrapped count; 65536 x 65536
         // likewise wraps a 32-bit product to 0.
         b.biBitCount = 1, b.biWidth = 0x7FFFFFFF, b.biHeight = 0x7FFFFFFF;
         // The two palette entries make the 1-bit file complete, so the size check alone decides
         // the status.
         b.palette = Palette(2, 0);
       }),
       false, LoadStatus::kOverPixelLimit, 500, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh prepared image per case makes the reset visible, because every part of it differs
    // from the reset result.
    BitmapImage image = Prepared();
    const std::string path = c.missing ? dir_.File("absent.bmp") : Write(c.bytes);
    EXPECT_EQ(image.Load(path.c_str()), c.want);

    // The bool form gets its own prepared image, so its result does not depend on the first load
    // having already reset the picture.
    BitmapImage again = Prepared();
    EXPECT_FALSE(again.LoadFromFile(path.c_str()));

    EXPECT_EQ(image.BitDepth(), 1);
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    // The reset palette is entry 0 black and entry 1 white, both with alpha 0.
    EXPECT_EQ(image.PaletteEntry(0), (PixelBgra{0, 0, 0, 0}));
    EXPECT_EQ(image.PaletteEntry(1), (PixelBgra{255, 255, 255, 0}));
    EXPECT_EQ(image.PixelValue(0, 0), kWhite);
    EXPECT_EQ(image.XPixelsPerMeter(), c.wantX);
    EXPECT_EQ(image.YPixelsPerMeter(), c.wantY);
  }
}

TEST_F(LoadTest, NullPathCannotBeOpened) {
  BitmapImage image = Prepared();
  // A null path gets the same status and reset as a missing file, and the resolution survives as
  // in that case.
  EXPECT_EQ(image.Load(nullptr), LoadStatus::kCannotOpen);
  EXPECT_EQ(image.BitDepth(), 1);
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.XPixelsPerMeter(), 3937);
}

// Unlike every other refusal, kNotBmp resets nothing: depth, size, resolution, palette and pixels
// all stay as prepared.
TEST_F(LoadTest, AnythingButBmLeavesTheImageEntirelyUnchanged) {
  BmpBuilder b;
  b.pixelData = Row24({PixelBgra{1, 2, 3, 0}});
  const std::string valid = b.Build();
  for (const std::string& start : {std::string("BA"), std::string("MB"), std::string("bm"),
                                   std::string("AM"), std::string("\0\0", 2)}) {
    SCOPED_TRACE("file starts with \"" + start + "\"");
    BitmapImage image = Prepared();
    const Snapshot before(image);
    // Only the first two bytes are replaced, so the signature is the file's sole defect.
    EXPECT_EQ(LoadBytes(image, start + valid.substr(2)), LoadStatus::kNotBmp);
    ExpectSame(Snapshot(image), before);
  }
  BitmapImage image = Prepared();
  const Snapshot before(image);
  // A 2-byte file gives kNotBmp, not kTruncatedHeader, so the signature is judged as soon as two
  // bytes exist, while the one-byte case above still counts as truncated.
  EXPECT_EQ(LoadBytes(image, "MZ"), LoadStatus::kNotBmp);  // refused before the header's end
  ExpectSame(Snapshot(image), before);
}

TEST_F(LoadTest, RowsAreStoredBottomUpAndPadBytesIgnored) {
  const PixelBgra top0{1, 2, 3, 0}, top1{4, 5, 6, 0}, bottom0{7, 8, 9, 0}, bottom1{10, 11, 12, 0};
  BmpBuilder b;
  b.biWidth = 2;
  b.biHeight = 2;
  std::string bottom = Row24({bottom0, bottom1});
  // A row of 2 x 3 bytes is padded to 8, so bytes 6 and 7 are the bottom row's pad.
  bottom[6] = '\x7F';  // pad bytes carry junk in some files
  bottom[7] = '\x7F';
  // The file's first row is the image's bottom row, row 1 here; row 0 is the top.
  b.pixelData = bottom + Row24({top0, top1});
  BitmapImage image = Prepared();
  ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_FALSE(image.HasPalette());
  EXPECT_EQ(image.PixelValue(0, 0), top0);
  EXPECT_EQ(image.PixelValue(1, 0), top1);
  EXPECT_EQ(image.PixelValue(0, 1), bottom0);
  EXPECT_EQ(image.PixelValue(1, 1), bottom1);
}

TEST_F(LoadTest, ResolutionIsCopiedAsTheFileHoldsIt) {
  // Zero, a typical pair, and -1 with INT32_MIN are all copied unchecked. The minimum is written
  // as -2147483647 - 1 because the literal 2147483648 does not fit in int.
  const std::int32_t cases[][2] = {{0, 0}, {2834, 11811}, {-1, -2147483647 - 1}};
  for (const auto& c : cases) {
    BmpBuilder b;
    b.biXPelsPerMeter = c[0];
    b.biYPelsPerMeter = c[1];
    b.pixelData = Row24({kWhite});
    BitmapImage image = Prepared();
    ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
    EXPECT_EQ(image.XPixelsPerMeter(), c[0]);
    EXPECT_EQ(image.YPixelsPerMeter(), c[1]);
  }
}

TEST_F(LoadTest, AlphaComesFromThe32BitFileAndIsZeroAt24Bits) {
  BmpBuilder b32;
  b32.biBitCount = 32;
  b32.biWidth = 2;
  // Two 4-byte pixels fill 8 bytes, already a multiple of 4, so the row has no pad.
  b32.pixelData = Bytes({1, 2, 3, 4, 5, 6, 7, 255});
  BitmapImage image;
  ASSERT_EQ(LoadBytes(image, b32.Build()), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 32);
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{1, 2, 3, 4}));
  EXPECT_EQ(image.PixelValue(1, 0), (PixelBgra{5, 6, 7, 255}));

  BmpBuilder b24;
  // Three channel bytes and one pad byte. The pad value 99 must not appear as alpha, which stays 0
  // at 24 bits.
  b24.pixelData = Bytes({1, 2, 3, 99});
  // Reloading the same object replaces the 32-bit picture loaded just before.
  ASSERT_EQ(LoadBytes(image, b24.Build()), LoadStatus::kLoaded);
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{1, 2, 3, 0}));
}

TEST_F(LoadTest, ShortPixelDataLeavesTheRowsAboveWhite) {
  const PixelBgra a{1, 2, 3, 0}, b{4, 5, 6, 0};
  struct Case {
    const char* name;
    std::string pixelData;
    std::int64_t bfOffBits;  // -1: right after the headers
    bool bottomLoaded;
  };
  // A row counts only when all of its padded bytes are present. "bottom row cut short" holds both
  // pixels in 7 bytes but lacks one pad byte, and stays white; a top row with one whole pixel in 5
  // bytes also stays white.
  const Case cases[] = {
      {"only the bottom row", Row24({a, b}), -1, true},
      {"top row cut short", Row24({a, b}) + Row24({b, a}).substr(0, 5), -1, true},
      {"bottom row cut short", Row24({a, b}).substr(0, 7), -1, false},
      {"no pixel data", "", -1, false},
      {"bfOffBits past the end", Row24({a, b}) + Row24({b, a}), 1000, false},
      {"bfOffBits int32 max", Row24({a, b}) + Row24({b, a}), 0x7FFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpBuilder builder;
    builder.biWidth = 2;
    builder.biHeight = 2;
    builder.bfOffBits = c.bfOffBits;
    builder.pixelData = c.pixelData;
    BitmapImage image;
    // Short or missing pixel data is not a refusal: the status is still kLoaded, and the unread
    // rows are white.
    ASSERT_EQ(LoadBytes(image, builder.Build()), LoadStatus::kLoaded);
    EXPECT_EQ(image.PixelValue(0, 1), c.bottomLoaded ? a : kWhite);
    EXPECT_EQ(image.PixelValue(1, 1), c.bottomLoaded ? b : kWhite);
    EXPECT_EQ(image.PixelValue(0, 0), kWhite);
    EXPECT_EQ(image.PixelValue(1, 0), kWhite);
  }
}

TEST_F(LoadTest, BytesBetweenHeadersAndRowsAreSkipped) {
  BmpBuilder b;
  b.gap = "\x11\x22\x33\x44\x55\x66";
  b.pixelData = Bytes({10, 20, 30, 0});
  // 14 + 40 + 6 gap bytes + 4 row bytes = 64, which confirms the gap sits between the headers and
  // the row.
  ASSERT_EQ(b.Build().size(), 64u);
  BitmapImage image;
  ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{10, 20, 30, 0}));
}

TEST_F(LoadTest, PaletteEntriesComeFromBfOffBitsAndTheRestTurnWhite) {
  // 8 bits, 16 entries, bfOffBits 118: rows start right after the short palette.
  BmpBuilder b;
  b.biBitCount = 8;
  b.biWidth = 2;
  b.palette = Palette(16, 40);
  b.pixelData = Bytes({3, 15, 0, 0});
  const std::string file = b.Build();
  // Byte 10 is the low byte of bfOffBits. 118 = 14 + 40 + 16 x 4, and it fits in a signed char.
  ASSERT_EQ(file[10], 118);
  BitmapImage image;
  ASSERT_EQ(LoadBytes(image, file), LoadStatus::kLoaded);
  ASSERT_EQ(image.BitDepth(), 8);
  for (std::int32_t i = 0; i < 256; ++i) {
    const PixelBgra want = i < 16 ? b.palette[std::size_t(i)] : kWhite;
    EXPECT_EQ(image.PaletteEntry(i), want) << "entry " << i;
  }
  EXPECT_EQ(image.PixelValue(0, 0), b.palette[3]);
  EXPECT_EQ(image.PixelValue(1, 0), b.palette[15]);
}

TEST_F(LoadTest, PaletteCountsAndRowOffsetsFollowFromBfOffBits) {
  // The entry count is (bfOffBits - 54) / 4, capped at the depth's count, and rows start right
  // after the entries counted. For example, 3 entries plus 2 gap bytes put bfOffBits at 68, so 3
  // entries are read, the row starts at 66, and its first byte is the gap's 2.
  struct Case {
    const char* name;
    std::uint16_t bitCount;
    std::size_t entriesInFile;
    std::string gap;
    std::int64_t bfOffBits;  // -1: after palette and gap
    std::string pixelData;
    std::size_t wantEntriesFromFile;  // the rest are white
    int wantPixelEntry;               // -1: white
  };
  const Case cases[] = {
      {"no palette at 8 bits", 8, 0, "", -1, Bytes({2, 0, 0, 0}), 0, -1},
      {"full palette at 8 bits", 8, 256, "", -1, Bytes({2, 0, 0, 0}), 256, 2},
      {"full palette and a gap", 8, 256, std::string(10, '\x01'), -1, Bytes({2, 0, 0, 0}), 256, 2},
      // Entries 2 and 3 are skipped, not read as the row (entry 2 starts with a 0 bit).
      {"more entries than the depth has", 1, 4, "", -1, Bytes({0x80, 0, 0, 0}), 2, 1},
      // (68 - 54) / 4 truncates to 3 entries and the rows follow them at 66, not at 68.
      {"bfOffBits between entries", 8, 3, Bytes({2, 0}), -1, Bytes({5, 0, 0, 0}), 3, 2},
      {"bfOffBits before the palette", 4, 0, "", 10, Bytes({0x10, 0, 0, 0}), 0, -1},
      {"bfOffBits 0xFFFFFFFF, signed -1", 4, 0, "", 0xFFFFFFFF, Bytes({0x10, 0, 0, 0}), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpBuilder b;
    b.biBitCount = c.bitCount;
    b.palette = Palette(c.entriesInFile, 90);
    b.gap = c.gap;
    b.bfOffBits = c.bfOffBits;
    b.pixelData = c.pixelData;
    BitmapImage image;
    ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
    // ColorCount is 2, 16 or 256 here, so only the depth's own entries are checked.
    for (std::int32_t i = 0; i < image.ColorCount(); ++i) {
      const PixelBgra want =
          std::size_t(i) < c.wantEntriesFromFile ? b.palette[std::size_t(i)] : kWhite;
      EXPECT_EQ(image.PaletteEntry(i), want) << "entry " << i;
    }
    const PixelBgra wantPixel =
        c.wantPixelEntry < 0 ? kWhite : b.palette.at(std::size_t(c.wantPixelEntry));
    EXPECT_EQ(image.PixelValue(0, 0), wantPixel);
  }
}

// Entries promised by bfOffBits but missing from the file keep the standard 4-bit colours, while
// entries beyond the promise turn white.
TEST_F(LoadTest, FileEndingInsideThePaletteKeepsStandardColoursForUnreadEntries) {
  // 4 bits, bfOffBits promises 8 entries, the file holds 5 and half of a sixth.
  BmpBuilder b;
  b.biBitCount = 4;
  b.palette = Palette(8, 30);
  std::string file = b.Build();
  // 54 + 20 + 2 bytes leaves five whole entries and half of entry 5, which is not read. No pixel
  // bytes remain, so the pixel is white.
  file.resize(54 + 5 * 4 + 2);
  BitmapImage image;
  ASSERT_EQ(LoadBytes(image, file), LoadStatus::kLoaded);
  BitmapImage standard;
  // A fresh image changed to 4 bits supplies the standard palette to compare against.
  ASSERT_TRUE(standard.ChangeBitDepth(4));
  for (std::int32_t i = 0; i < 16; ++i) {
    const PixelBgra want = i < 5   ? b.palette[std::size_t(i)]
                           : i < 8 ? standard.PaletteEntry(i)
                                   : kWhite;
    EXPECT_EQ(image.PaletteEntry(i), want) << "entry " << i;
  }
  EXPECT_EQ(image.PixelValue(0, 0), kWhite);
}

TEST_F(LoadTest, LargerInformationHeadersPutThePaletteAfterThemselves) {
  for (const std::uint32_t biSize : {52u, 56u, 64u, 108u, 124u}) {
    SCOPED_TRACE(testing::Message() << "biSize " << biSize);
    BmpBuilder b;
    b.biSize = biSize;
    // The filler byte 3 is also a valid pixel index. If it were read as a palette entry, entry 0
    // would come out as {3, 3, 3, 3} instead of the built value.
    b.extraHeader = std::string(biSize - 40, '\x03');
    b.biBitCount = 8;
    b.palette = Palette(4, 60);
    b.pixelData = Bytes({3, 0, 0, 0});
    BitmapImage image;
    ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
    for (std::int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(image.PaletteEntry(i), b.palette[std::size_t(i)]) << "entry " << i;
    }
    // bfOffBits covers only 4 entries after the larger header, so entry 4 is white.
    EXPECT_EQ(image.PaletteEntry(4), kWhite);
    EXPECT_EQ(image.PixelValue(0, 0), b.palette[3]);
  }
}

TEST_F(LoadTest, SixteenBitsWithMasksIsAccepted) {
  BmpBuilder b;
  b.biBitCount = 16;
  b.biCompression = 3;
  b.masks = {0xF800, 0x07E0, 0x001F};
  b.pixelData = Bytes({0xFF, 0xFF, 0, 0});
  BitmapImage image;
  ASSERT_EQ(LoadBytes(image, b.Build()), LoadStatus::kLoaded);
  EXPECT_EQ(image.BitDepth(), 16);
  EXPECT_FALSE(image.HasPalette());
  // Word 0xFFFF under 5-6-5 gives 248 in each channel: five bits per channel times 8, with green's
  // lowest bit dropped.
  EXPECT_EQ(image.PixelValue(0, 0), (PixelBgra{248, 248, 248, 0}));
}

TEST_F(LoadTest, ALoadReplacesAnEarlierLargerPicture) {
  BmpBuilder b;
  b.biBitCount = 32;
  b.pixelData = Bytes({1, 2, 3, 4});
  BitmapImage image = Prepared();
  ASSERT_TRUE(image.LoadFromFile(Write(b.Build()).c_str()));
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.BitDepth(), 32);
  // Entry 2 held {1, 2, 3, 4} before the load; a 32-bit load leaves no palette, and the entry
  // reads white.
  EXPECT_EQ(image.PaletteEntry(2), kWhite);
  // On this 1 x 1 image, PixelValue at (5, 5) returns the one loaded pixel.
  EXPECT_EQ(image.PixelValue(5, 5), (PixelBgra{1, 2, 3, 4}));
}

// A caller's cap refuses after the headers, as the toolkit's own cap does, and a failed open
// says why.
TEST(LoadWithLimit, RefusesOverTheCallersCapAndNamesTheOpenError) {
  test::TempDir dir;
  test::BmpBuilder bmp;
  bmp.biWidth = 10;
  bmp.biHeight = 10;
  // A 24-bit row of 10 pixels is 30 bytes padded to 32, and 10 rows make 320 bytes.
  bmp.pixelData = std::string(320, '\x7F');
  test::WriteFileBytes(dir.File("a.bmp"), bmp.Build());
  const struct {
    std::string path;
    std::int64_t maxPixels;
    LoadStatus want;
    int openError;
  } cases[] = {
      {dir.File("a.bmp"), 100, LoadStatus::kLoaded, 0},
      {dir.File("a.bmp"), 99, LoadStatus::kOverCallerPixelLimit, 0},
      {dir.File("none.bmp"), 99, LoadStatus::kCannotOpen, ENOENT},
      {dir.path(), 99, LoadStatus::kCannotOpen, EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.maxPixels));
    BitmapImage image;
    ReadOptions options;
    options.maxPixels = c.maxPixels;
    const LoadResult loaded = image.Load(c.path.c_str(), options);
    EXPECT_EQ(loaded.status, c.want);
    EXPECT_EQ(loaded.error, c.openError);
    // A refusal resets the image to width 1, while a load gives the file's width of 10.
    EXPECT_EQ(image.Width(), c.want == LoadStatus::kLoaded ? 10 : 1);
  }
}

TEST(LoadStatusText, EveryReasonHasItsOwnPhrase) {
  const LoadStatus all[] = {LoadStatus::kLoaded,
                            LoadStatus::kCannotOpen,
                            LoadStatus::kNotBmp,
                            LoadStatus::kTruncatedHeader,
                            LoadStatus::kUnsupportedCompression,
                            LoadStatus::kUnsupportedBitDepth,
                            LoadStatus::kInvalidDimensions,
                            LoadStatus::kOverPixelLimit,
                            LoadStatus::kOutOfMemory,
                            LoadStatus::kOverCallerPixelLimit,
                            LoadStatus::kReadFailed};
  std::vector<std::string> seen;
  for (const LoadStatus s : all) {
    const std::string text = Describe(s);
    EXPECT_NE(text, "unknown failure");
    // Each phrase is compared with every earlier one, so any two statuses sharing a text fail the
    // test.
    for (const std::string& other : seen) EXPECT_NE(text, other);
    seen.push_back(text);
  }
}

}  // namespace
}  // namespace korvel
