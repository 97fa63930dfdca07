// Run: ctest --preset release -R RunLengthDecoder
// RLE8 and RLE4 streams, escape by escape, at the last column and the last row: whatever the
// stream says, nothing is written outside a row, and what it skips or never sets is index 0.
#include "bmp/stream/wide/run_lengths.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::bmp_detail {
namespace {

using Rows = std::vector<std::vector<std::uint8_t>>;

// Decodes `rows` rows of `width` indices, each written into a buffer with guard bytes after it.
Rows Decode(const std::vector<std::uint8_t>& stream, std::int32_t width, int bits, int rows) {
  WideInput input;
  input.AttachMemory(stream.data(), stream.size());
  RunLengthDecoder decoder(input, width, bits);
  Rows out;
  for (int r = 0; r < rows; ++r) {
    std::vector<std::uint8_t> row(std::size_t(width) + 4, 0xEE);
    decoder.NextRow(row.data());
    for (std::size_t g = std::size_t(width); g < row.size(); ++g) {
      EXPECT_EQ(row[g], 0xEE) << "written past the row, at row " << r;
    }
    row.resize(std::size_t(width));
    out.push_back(row);
  }
  return out;
}

std::string Show(const Rows& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const std::uint8_t v : row) text += std::to_string(v) + " ";
    text += "/ ";
  }
  return text;
}

TEST(RunLengthDecoder, EveryEscapeAtTheEdges) {
  const struct {
    const char* name;
    int bits;
    std::int32_t width;
    std::vector<std::uint8_t> stream;
    Rows want;  // bottom row first, as the stream gives them
  } cases[] = {
      {"runs and end of line", 8, 3, {2, 7, 1, 8, 0, 0, 3, 9, 0, 1}, {{7, 7, 8}, {9, 9, 9}}},
      {"a run past the last column is cut, the next row is untouched",
       8,
       3,
       {5, 4, 0, 0, 1, 6, 0, 1},
       {{4, 4, 4}, {6, 0, 0}}},
      {"an absolute run past the edge is cut and its padding still skipped",
       8,
       2,
       {0, 3, 1, 2, 3, 0, 0, 0, 1, 5, 0, 1},
       {{1, 2}, {5, 0}}},
      {"a delta right past the edge stops at it",
       8,
       3,
       {1, 1, 0, 2, 200, 0, 1, 9, 0, 0, 1, 2},
       {{1, 0, 0}, {2, 0, 0}}},
      {"a delta up leaves blank rows and resumes at its column",
       8,
       3,
       {1, 1, 0, 2, 1, 2, 1, 3, 0, 1},
       {{1, 0, 0}, {0, 0, 0}, {0, 0, 3}}},
      {"a delta up past the last row ends the picture",
       8,
       2,
       {1, 1, 0, 2, 0, 255, 1, 3},
       {{1, 0}, {0, 0}}},
      {"end of picture in mid-row leaves the rest at 0",
       8,
       3,
       {1, 5, 0, 1, 3, 3},
       {{5, 0, 0}, {0, 0, 0}}},
      {"a stream cut in an absolute run keeps what arrived",
       8,
       4,
       {0, 4, 1, 2},
       {{1, 2, 0, 0}, {0, 0, 0, 0}}},
      {"a stream cut after a count byte", 8, 2, {2, 1, 0}, {{1, 1}, {0, 0}}},
      {"RLE4 runs alternate the two indices",
       4,
       5,
       {5, 0x12, 0, 0, 2, 0x30, 0, 1},
       {{1, 2, 1, 2, 1}, {3, 0, 0, 0, 0}}},
      {"RLE4 odd absolute run: its half byte and word padding",
       4,
       4,
       {0, 3, 0x45, 0x60, 0, 0, 1, 0x70, 0, 1},
       {{4, 5, 6, 0}, {7, 0, 0, 0}}},
      {"RLE4 absolute run of 5 ends on a half byte and pads to a word",
       4,
       6,
       {0, 5, 0x12, 0x34, 0x50, 0, 2, 0x66},
       {{1, 2, 3, 4, 5, 6}}},
      {"many runs without an end of line stay in the row",
       8,
       1,
       {255, 1, 255, 2, 255, 3, 255, 4, 0, 0, 1, 9},
       {{1}, {9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows have = Decode(c.stream, c.width, c.bits, int(c.want.size()));
    EXPECT_EQ(have, c.want) << "have " << Show(have) << "want " << Show(c.want);
  }
}

}  // namespace
}  // namespace korvel::bmp_detail
