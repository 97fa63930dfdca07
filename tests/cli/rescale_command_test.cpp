// pallisk rescale: the library's RescaleImage, written atomically at 24 bits.
// Run: ctest --preset release -R 'RescaleCommand'
#include <gtest/gtest.h>

#include "korvel/bmp/load_status.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/image/limits.hpp"
#include "korvel/ops/rescale.hpp"
#include "support/le_bytes.hpp"
#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

TEST(RescaleCommand, WritesWhatTheLibraryWritesForEveryMode) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(8, 40, 20));
  const struct {
    const char* mode;
    const char* value;
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {
      {"W", "10", 10, 5},  {"w", "10", 10, 5},   {"F", "10", 10, 5},
      {"h", "30", 60, 30}, {"P", "150", 60, 30}, {"P", "1", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.value);
    const std::string target = dir.File("cli.bmp");
    const CliRun run = RunCli({"rescale", c.mode, c.value, source, target});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string have = ReadFileBytes(target);
    ASSERT_GT(have.size(), 54u);
    EXPECT_EQ(Le32At(have, 18), c.width);
    EXPECT_EQ(Le32At(have, 22), c.height);
    EXPECT_EQ(Le16At(have, 28), 24u);

    BitmapImage image;
    ASSERT_EQ(image.Load(source.c_str()), LoadStatus::kLoaded);
    ASSERT_TRUE(RescaleImage(image, c.mode[0], std::stoi(c.value)));
    const std::string fromLibrary = dir.File("library.bmp");
    ASSERT_TRUE(image.SaveToFile(fromLibrary.c_str()));
    EXPECT_TRUE(have == ReadFileBytes(fromLibrary)) << "have bytes that differ from the library's";
  }
}

TEST(RescaleCommand, BadArgumentsAreUsageErrorsAndWriteNothing) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("t.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  const struct {
    std::vector<std::string> args;
    const char* complaint;
  } cases[] = {
      {{"rescale", "X", "10", source, target}, "rescale mode 'X' is none of"},
      {{"rescale", "WW", "10", source, target}, "rescale mode 'WW' is none of"},
      {{"rescale", "", "10", source, target}, "rescale mode '' is none of"},
      {{"rescale", "W", "ten", source, target}, "rescale value 'ten' is not a whole number"},
      {{"rescale", "W", "4294967296", source, target},
       "rescale value '4294967296' is out of range"},
      {{"rescale", "W", "10", source}, "rescale expects MODE VALUE SOURCE TARGET"},
      // The library makes a 1 x 1 picture of a size below 1; nobody asks for that on purpose.
      {{"rescale", "W", "-800", source, target}, "rescale value '-800' must be at least 1"},
      {{"rescale", "P", "0", source, target}, "rescale value '0' must be at least 1"},
      {{"rescale", "f", "-1", source, target}, "rescale value '-1' must be at least 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << "have " << run.err;
    EXPECT_FALSE(FileExists(target));
  }
}

// Each failure names the file and the real reason, as the library found it.
TEST(RescaleCommand, FileFailuresNameTheFileAndTheReason) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string existing = dir.File("existing.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  WriteFileBytes(existing, "kept");
  // One row of 2^26 pixels claimed by a file of 54 bytes: the reader's row takes 192 MiB and the
  // two source rows the rescale holds 512 MiB, which a 400 MiB address space cannot give.
  BmpBuilder huge;
  huge.biWidth = 1 << 26;
  huge.biHeight = 1;
  const std::string hugeFile = dir.File("huge.bmp");
  WriteFileBytes(hugeFile, huge.Build());
  CliOptions scarce;
  scarce.memoryLimit = rlim_t{400} << 20;
  const struct {
    std::vector<std::string> args;
    CliOptions options;
    std::string line;
  } cases[] = {
      {{"rescale", "W", "10", dir.File("none.bmp"), existing},
       {},
       "pallisk: " + dir.File("none.bmp") + ": cannot open the file (No such file or directory)"},
      // 2^16 x 2^16 is past the 2^28 pixel cap; the existing target stays.
      {{"rescale", "P", "1638400", source, existing},
       {},
       "pallisk: " + source + ": rescaled size too large (more than " + std::to_string(kMaxPixels) +
           " pixels)"},
      // 4 x 2000000000 does not fit in 32 bits.
      {{"rescale", "P", "2000000000", source, existing},
       {},
       "pallisk: " + source + ": rescaled size out of range (more than 2147483647)"},
      {{"rescale", "W", "67108864", hugeFile, existing},
       scarce,
       "pallisk: " + hugeFile + ": not enough memory to rescale the picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The sanitizers reserve far more address space than any such limit; Windows has none.
    if (c.options.memoryLimit && (kSanitized || !kHasResourceLimits)) continue;
    const CliRun run = RunCli(c.args, c.options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_EQ(ReadFileBytes(existing), "kept");
  }
}

// The rescale holds a few rows, not the picture: 4096 x 4096 pixels claimed by a file of 54 bytes
// (64 MiB once loaded) rescale within a 48 MiB address space, to the bytes the library writes.
TEST(RescaleCommand, PicturesLargerThanMemoryRescaleInAFewRows) {
  if (kSanitized || !kHasResourceLimits) GTEST_SKIP() << "no address space limit to test against";
  const TempDir dir;
  BmpBuilder large;
  large.biWidth = 4096;
  large.biHeight = 4096;
  large.pixelData = std::string(4096 * 3 * 5, '\x7f');  // five rows, the rest reads as white
  const std::string source = dir.File("large.bmp");
  WriteFileBytes(source, large.Build());
  const std::string target = dir.File("small.bmp");
  CliOptions scarce;
  scarce.memoryLimit = rlim_t{48} << 20;
  const CliRun run = RunCli({"rescale", "P", "3", source, target}, scarce);
  ASSERT_EQ(run.status, 0) << run.err;

  BitmapImage image;
  ASSERT_EQ(image.Load(source.c_str()), LoadStatus::kLoaded);
  ASSERT_TRUE(RescaleImage(image, 'P', 3));
  const std::string fromLibrary = dir.File("library.bmp");
  ASSERT_TRUE(image.SaveToFile(fromLibrary.c_str()));
  EXPECT_TRUE(ReadFileBytes(target) == ReadFileBytes(fromLibrary))
      << "have bytes that differ from the library's";
}

}  // namespace
}  // namespace korvel::test
