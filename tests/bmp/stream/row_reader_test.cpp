// Run: ctest --preset release -R RowReader
// The row reader's rules for short data, skips, palettes and sources, checked on stored rows
// as the reader hands them out and against the in-memory load.
#include "bmp/stream/row_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "korvel/bmp/load_status.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel::bmp_detail {
namespace {

using test::BmpBuilder;

const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

std::string Words(const std::vector<std::uint16_t>& words) {
  std::string out;
  for (std::uint16_t w : words) test::PutLe16(out, w);
  return out;
}

// Every stored row the reader hands out, as a string, or "-" for nullptr; Height() calls.
std::vector<std::string> FileRows(RowReader& reader) {
  std::vector<std::string> rows;
  for (std::int32_t k = 0; k < reader.Height(); ++k) {
    const std::uint8_t* row = reader.NextFileRow();
    rows.push_back(
        row ? std::string(reinterpret_cast<const char*>(row), std::size_t(reader.RowLength()))
            : "-");
  }
  return rows;
}

TEST(RowReader, TheFirstIncompleteRowEndsTheData) {
  struct Case {
    const char* name;
    std::uint16_t depth;
    std::string data;  // 3 rows of 4 bytes at width 1 (8 bits: indices; 24, 32: pixels)
    std::vector<std::string> want;
  };
  const std::string a("\x01\x02\x03\x00", 4), b("\x04\x05\x06\x00", 4), c("\x07\x08\x09\x00", 4);
  const Case cases[] = {
      {"whole", 24, a + b + c, {a, b, c}},
      {"cut between rows", 24, a + b, {a, b, "-"}},
      {"cut inside a row", 24, a + b.substr(0, 3), {a, "-", "-"}},
      {"cut inside the first row", 32, a.substr(0, 1), {"-", "-", "-"}},
      {"no rows", 8, "", {"-", "-", "-"}},
      // More data than rows: the extra bytes are never read.
      {"longer", 8, a + b + c + a, {a, b, c}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BmpBuilder file;
    file.biBitCount = k.depth;
    file.biHeight = 3;
    if (k.depth == 8) file.palette.resize(256);
    file.pixelData = k.data;
    const std::string bytes = file.Build();
    RowReader reader;
    ASSERT_EQ(reader.Open(Data(bytes), bytes.size()), LoadStatus::kLoaded);
    EXPECT_EQ(FileRows(reader), k.want);
    EXPECT_EQ(reader.NextFileRow(), nullptr) << "a row past the height";
  }
}

TEST(RowReader, SixteenBitRowsRepeatTheLastWholeWord) {
  struct Case {
    const char* name;
    std::string data;                              // rows of 3 words and 2 pad bytes
    std::vector<std::vector<std::uint16_t>> want;  // words of each row, bottom row first
  };
  const Case cases[] = {
      {"whole", Words({1, 2, 3, 0, 4, 5, 6, 0}), {{1, 2, 3}, {4, 5, 6}}},
      {"partial row keeps its words", Words({1, 2, 3, 0, 4}), {{1, 2, 3}, {4, 4, 4}}},
      {"cut inside a word", Words({1, 2}) + "\x7F", {{1, 2, 2}, {2, 2, 2}}},
      {"cut in the pad bytes", Words({1, 2, 3}) + "\x00", {{1, 2, 3}, {3, 3, 3}}},
      {"no word at all: 0", "", {{0, 0, 0}, {0, 0, 0}}},
      {"a lone byte: 0", "\x55", {{0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BmpBuilder file;
    file.biBitCount = 16;
    file.biWidth = 3;
    file.biHeight = 2;
    file.pixelData = k.data;
    const std::string bytes = file.Build();
    RowReader reader;
    ASSERT_EQ(reader.Open(Data(bytes), bytes.size()), LoadStatus::kLoaded);
    for (const auto& words : k.want) {
      const std::uint8_t* row = reader.NextFileRow();
      ASSERT_NE(row, nullptr) << "16-bit rows never end";
      std::vector<std::uint16_t> have;
      for (int w = 0; w < 3; ++w) have.push_back(std::uint16_t(row[2 * w] | row[2 * w + 1] << 8));
      EXPECT_EQ(have, words);
    }
  }
}

TEST(RowReader, AHugeSkipNeedsNoBufferOfItsSize) {
  // bfOffBits near 2^31 on a small file: the rows lie past the end and load white, at every
  // depth, from a file and from memory alike, without a 2 GiB allocation.
  for (const std::uint16_t depth : {std::uint16_t{4}, std::uint16_t{16}, std::uint16_t{24}}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    BmpBuilder file;
    file.biBitCount = depth;
    file.bfOffBits = 0x7FFFFFF0;
    file.pixelData = std::string(8, '\x11');
    const std::string bytes = file.Build();
    RowReader reader;
    ASSERT_EQ(reader.Open(Data(bytes), bytes.size()), LoadStatus::kLoaded);
    PixelBgra pixel{1, 2, 3, 4};
    EXPECT_EQ(reader.NextRow(&pixel), depth == 16);
    // At 16 bits no word arrives: word 0 is black.
    EXPECT_EQ(pixel, depth == 16 ? (PixelBgra{0, 0, 0, 0}) : kWhite);
  }
}

TEST(RowReader, PalettesShorterThanTheDepthAllows) {
  struct Case {
    const char* name;
    std::uint16_t depth;
    int entriesInFile;
    std::int64_t bfOffBits;
    int wantFromFile;    // entries 0 to this - 1 come from the file
    int wantStandardTo;  // then standard entries up to this - 1 (cut inside the palette)
  };
  const Case cases[] = {
      {"8 bits, 16 entries", 8, 16, 54 + 64, 16, 16},
      {"4 bits, 3 entries", 4, 3, 54 + 12, 3, 3},
      {"1 bit, 1 entry", 1, 1, 54 + 4, 1, 1},
      {"8 bits, none", 8, 0, 54, 0, 0},
      // 16 entries announced, the file ends after 2: the rest that could not be read keep the
      // standard colours; beyond 16 all are white.
      {"8 bits, file ends inside the palette", 8, 2, 54 + 64, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpBuilder file;
    file.biBitCount = c.depth;
    for (int i = 0; i < c.entriesInFile; ++i) {
      file.palette.push_back(PixelBgra{std::uint8_t(i), 7, 7, std::uint8_t(100 + i)});
    }
    file.bfOffBits = c.bfOffBits;
    const std::string bytes = file.Build();
    RowReader reader;
    ASSERT_EQ(reader.Open(Data(bytes), bytes.size()), LoadStatus::kLoaded);
    BitmapImage standard;
    ASSERT_TRUE(standard.ChangeBitDepth(c.depth));
    for (int i = 0; i < 256; ++i) {
      PixelBgra want = kWhite;
      if (i < c.wantFromFile) {
        want = PixelBgra{std::uint8_t(i), 7, 7, std::uint8_t(100 + i)};
      } else if (i < c.wantStandardTo) {
        want = standard.PaletteEntry(i);
      }
      ASSERT_EQ(reader.Palette()[std::size_t(i)], want) << "entry " << i;
    }
  }
}

TEST(RowReader, HeadersAndMasksAsRead) {
  BmpBuilder file;
  file.biBitCount = 16;
  file.biCompression = 3;
  file.biWidth = 3;
  file.biHeight = 2;
  file.biXPelsPerMeter = 0;
  file.biYPelsPerMeter = -7;
  file.masks = {0x0F00, 0x00F0, 0x000F};
  const std::string bytes = file.Build();
  RowReader reader;
  ASSERT_EQ(reader.Open(Data(bytes), bytes.size()), LoadStatus::kLoaded);
  EXPECT_EQ(reader.BitDepth(), 16);
  EXPECT_EQ(reader.Width(), 3);
  EXPECT_EQ(reader.Height(), 2);
  EXPECT_EQ(reader.Compression(), 3u);
  EXPECT_EQ(reader.XPixelsPerMeter(), 0);
  EXPECT_EQ(reader.YPixelsPerMeter(), -7);
  EXPECT_EQ(reader.RowLength(), 8);
  EXPECT_EQ(std::vector<std::uint16_t>(reader.Masks(), reader.Masks() + 3),
            (std::vector<std::uint16_t>{0x0F00, 0x00F0, 0x000F}));

  file.biCompression = 0;
  file.masks.clear();
  const std::string plain = file.Build();
  RowReader plainReader;
  ASSERT_EQ(plainReader.Open(Data(plain), plain.size()), LoadStatus::kLoaded);
  EXPECT_EQ(std::vector<std::uint16_t>(plainReader.Masks(), plainReader.Masks() + 3),
            (std::vector<std::uint16_t>{0x7C00, 0x03E0, 0x001F}));

  // A refused header still shows what was read.
  file.biHeight = -2;
  const std::string topDown = file.Build();
  RowReader refused;
  EXPECT_EQ(refused.Open(Data(topDown), topDown.size()), LoadStatus::kInvalidDimensions);
  EXPECT_EQ(refused.YPixelsPerMeter(), -7);
  EXPECT_EQ(refused.NextFileRow(), nullptr);
}

// Everything a load leaves in the image, for comparing two loads.
std::vector<PixelBgra> Contents(const BitmapImage& image) {
  std::vector<PixelBgra> out;
  out.push_back(PixelBgra{std::uint8_t(image.BitDepth()), std::uint8_t(image.Width()),
                          std::uint8_t(image.Height()), std::uint8_t(image.XPixelsPerMeter())});
  for (std::int32_t i = 0; i < 256; ++i) out.push_back(image.PaletteEntry(i));
  for (std::int32_t c = 0; c < image.Width(); ++c) {
    for (std::int32_t r = 0; r < image.Height(); ++r) out.push_back(image.PixelValue(c, r));
  }
  return out;
}

TEST(RowReader, MemoryLoadsAsTheFileDoes) {
  // Every suite picture, whole and cut at points inside the headers, palette and rows.
  const std::filesystem::path suite =
      std::filesystem::path(KORVEL_SOURCE_DIR) / "fuzz/corpus/bmpsuite";
  test::TempDir dir;
  const std::string cutPath = dir.File("cut.bmp");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".bmp") continue;
    ++files;
    const std::string whole = test::ReadFileBytes(entry.path().string());
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{2}, std::size_t{40}, std::size_t{60}, std::size_t{100},
          whole.size() / 2 + 1, whole.size() - 1, whole.size()}) {
      if (cut > whole.size()) continue;
      SCOPED_TRACE(entry.path().filename().string() + " cut at " + std::to_string(cut));
      const std::string bytes = whole.substr(0, cut);
      test::WriteFileBytes(cutPath, bytes);
      BitmapImage fromFile, fromMemory;
      const LoadStatus fileStatus = fromFile.Load(cutPath.c_str());
      EXPECT_EQ(fromMemory.Load(Data(bytes), bytes.size()), fileStatus);
      ASSERT_EQ(Contents(fromMemory), Contents(fromFile));
    }
  }
  EXPECT_GT(files, 0) << "no suite files under " << suite;
}

}  // namespace
}  // namespace korvel::bmp_detail
