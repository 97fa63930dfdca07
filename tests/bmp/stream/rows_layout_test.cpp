// Run: ctest --preset release -R RowsLayout
#include "bmp/stream/rows_layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvel::bmp_detail {
namespace {

// Worked cases: at 4 bits, bfOffBits 126 leaves 72 bytes after the 54 header bytes, which is 16
// entries of 4 bytes plus a skip of 8. At 1 bit, 94 leaves 40 bytes, which is 10 entries capped at
// 2, so 32 are skipped. An offset of 60 holds 1 whole entry with skip 0. At 16 bits with masks, 70
// leaves 16 bytes, the 12 mask bytes plus 4 skipped; without masks all 12 are skipped.
TEST(RowsLayout, PaletteStartEntriesAndSkipFromTheHeaders) {
  struct Case {
    const char* name;
    std::uint16_t depth;
    std::uint32_t compression, biSize, bfOffBits;
    std::int64_t wantPaletteStart;
    std::int32_t wantEntries, wantSkip;
  };
  const Case cases[] = {
      {"8 bits, full palette", 8, 0, 40, 1078, 54, 256, 0},
      {"8 bits, 16 entries, rows at 118", 8, 0, 40, 118, 54, 16, 0},
      {"8 bits, rows right after the headers", 8, 0, 40, 54, 54, 0, 0},
      {"8 bits, offset between two entries", 8, 0, 40, 60, 54, 1, 0},
      {"4 bits, stretch after the palette", 4, 0, 40, 126, 54, 16, 8},
      {"1 bit, count capped at 2", 1, 0, 40, 94, 54, 2, 32},
      {"8 bits, offset inside the headers", 8, 0, 40, 20, 54, 0, 0},
      // As a signed value -1: no entries, no skip.
      {"4 bits, bfOffBits 0xFFFFFFFF", 4, 0, 40, 0xFFFFFFFF, 54, 0, 0},
      // 0x80000000 - 54 wraps in signed 32 bits: (INT32_MIN - 54) wraps to 2147483594, and the
      // entry count is that divided by 4, capped at 16.
      {"4 bits, bfOffBits 0x80000000", 4, 0, 40, 0x80000000u, 54, 16, 2147483530},
      {"8 bits, v5 header puts the palette at 138", 8, 0, 124, 138 + 1024, 138, 256, 0},
      {"8 bits, v4 header, 2 entries", 8, 0, 108, 122 + 8, 122, 2, 0},
      {"8 bits, unknown size 200 keeps 54", 8, 0, 200, 1078, 54, 256, 0},
      {"24 bits, six bytes skipped", 24, 0, 40, 60, 54, 0, 6},
      {"24 bits, v5 header skipped as a stretch", 24, 0, 124, 138, 54, 0, 84},
      {"32 bits, offset inside the headers", 32, 0, 40, 10, 54, 0, 0},
      {"16 bits with masks", 16, 3, 40, 66, 54, 0, 0},
      {"16 bits with masks and a gap", 16, 3, 40, 70, 54, 0, 4},
      {"16 bits without masks", 16, 0, 40, 66, 54, 0, 12},
      {"16 bits with masks, offset before them", 16, 3, 40, 54, 54, 0, 0},
      {"24 bits, largest offset", 24, 0, 40, 0x7FFFFFFF, 54, 0, 0x7FFFFFFF - 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHeader file;
    file.bfOffBits = c.bfOffBits;
    InfoHeader info;
    info.biSize = c.biSize;
    // Width and height are fixed at 1 so that only the depth, compression, header size and offset
    // vary between cases.
    info.biWidth = info.biHeight = 1;
    info.biBitCount = c.depth;
    info.biCompression = c.compression;
    // The layout comes from the two headers alone; no file bytes are read.
    const RowsLayout have = ComputeRowsLayout(file, info);
    EXPECT_EQ(have.paletteStart, c.wantPaletteStart);
    EXPECT_EQ(have.paletteEntries, c.wantEntries);
    EXPECT_EQ(have.skip, c.wantSkip);
  }
}

}  // namespace
}  // namespace korvel::bmp_detail
