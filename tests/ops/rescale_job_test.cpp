// The one-pass rescale of files against loading, RescaleImage and SaveToFile, byte for byte: every
// depth, every mode, one-pixel lines, short data and an unset resolution.
#include "korvel/ops/rescale_job.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "korvel/image/bitmap_image.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel::test {
namespace {

// A file of random pixels at `depth`, written by the library itself.
std::string RandomFile(const TempDir& dir, std::int32_t depth, std::int32_t width,
                       std::int32_t height, unsigned seed) {
  // A fixed seed makes each case's random file the same on every run.
  std::mt19937 random(seed);
  BitmapImage image;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
  // void. A failure is recorded and a path is still returned.
  EXPECT_TRUE(image.Resize(width, height));
  EXPECT_TRUE(image.ChangeBitDepth(depth));
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      const auto v = static_cast<std::uint32_t>(random());
      // Each 32-bit draw supplies blue, green, red and alpha from its four bytes, low byte first.
      image.At(c, r) = PixelBgra{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                 std::uint8_t(v >> 24)};
    }
  }
  // The seed goes into the name so that each case gets its own source file, while the targets
  // below reuse fixed names.
  const std::string path = dir.File("source" + std::to_string(seed) + ".bmp");
  EXPECT_TRUE(image.SaveToFile(path.c_str()));
  return path;
}

// What loading, rescaling and saving write.
std::string InMemory(const TempDir& dir, const std::string& source, char mode, std::int32_t value) {
  BitmapImage image;
  // The in-memory path loads the very file the streamed job reads, so both start from the same
  // bytes.
  EXPECT_EQ(image.Load(source.c_str()), LoadStatus::kLoaded);
  EXPECT_TRUE(RescaleImage(image, mode, value));
  const std::string path = dir.File("memory.bmp");
  EXPECT_TRUE(image.SaveToFile(path.c_str()));
  // The bytes are returned rather than the path, so the next call overwriting memory.bmp cannot
  // change a result already taken.
  return ReadFileBytes(path);
}

TEST(RescaleJob, WritesWhatLoadingRescalingAndSavingWrite) {
  const TempDir dir;
  const struct {
    std::int32_t depth, width, height;
    char mode;
    std::int32_t value;
  } cases[] = {
      {1, 37, 23, 'P', 50},  {4, 37, 23, 'P', 200},  {8, 40, 20, 'W', 10}, {16, 33, 9, 'H', 30},
      {24, 45, 31, 'F', 64}, {32, 45, 31, 'p', 133}, {24, 1, 17, 'W', 9},  {32, 17, 1, 'H', 9},
      {24, 19, 13, 'W', 1},  {8, 19, 13, 'H', 1},    {24, 7, 7, 'F', 61},  {32, 50, 50, 'P', 1},
  };
  // Pre-incremented below, so the cases use seeds 1 to 12 and never share a source file.
  unsigned seed = 0;
  // The cases cover depths 1 to 32 and every mode letter, including lower-case p. They also cover
  // one-pixel-wide and one-pixel-high sources (1x17, 17x1) and one-pixel-wide and one-pixel-high
  // results ('W' 1, 'H' 1).
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " bits " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + " " + c.mode + " " + std::to_string(c.value));
    const std::string source = RandomFile(dir, c.depth, c.width, c.height, ++seed);
    RescaleJob job;
    // Open, then Plan, then WriteTo is the order the job is used in. An ASSERT here ends the whole
    // test, not only this case.
    ASSERT_EQ(job.Open(source.c_str()).status, LoadStatus::kLoaded);
    ASSERT_EQ(job.Plan(c.mode, c.value), RescaleStatus::kRescaled);
    const std::string target = dir.File("streamed.bmp");
    const RescaleFileResult result = job.WriteTo(target.c_str());
    // On failure both statuses are printed as numbers.
    EXPECT_TRUE(result.Rescaled()) << int(result.source) << " " << int(result.target);
    // EXPECT_TRUE on == keeps a mismatch from printing both whole files.
    EXPECT_TRUE(ReadFileBytes(target) == InMemory(dir, source, c.mode, c.value))
        << "bytes differ from the in-memory rescale";
  }
}

// Short pixel data (white rows), an unset resolution (written as the default) and the public
// row writer as the target.
TEST(RescaleJob, ShortDataAndUnsetResolutionThroughTheRowWriter) {
  const TempDir dir;
  BmpBuilder builder;
  builder.biWidth = 9;
  builder.biHeight = 6;
  // A zero x resolution is unset; it must come back as 3780, the default it is written as, while
  // the set y value of 2000 passes through.
  builder.biXPelsPerMeter = 0;
  builder.biYPelsPerMeter = 2000;
  // At 24 bits a 9-pixel row is 27 bytes padded to 28, so 61 bytes hold two whole rows and 5 bytes
  // of a third out of six.
  builder.pixelData = std::string(28 * 2 + 5, '\x40');  // two rows and a little
  const std::string source = dir.File("short.bmp");
  WriteFileBytes(source, builder.Build());

  RescaleJob job;
  ASSERT_EQ(job.Open(source.c_str()).status, LoadStatus::kLoaded);
  ASSERT_EQ(job.Plan('W', 14), RescaleStatus::kRescaled);
  EXPECT_EQ(job.XPixelsPerMeter(), 3780);
  EXPECT_EQ(job.YPixelsPerMeter(), 2000);
  const std::string target = dir.File("streamed.bmp");
  BmpRowWriter writer;
  // The writer takes its size and resolution from the planned job. The job then fills it, and
  // Close must succeed before the file is compared.
  ASSERT_EQ(writer
                .Open(target.c_str(), 24, job.Width(), job.Height(), nullptr, job.XPixelsPerMeter(),
                      job.YPixelsPerMeter())
                .status,
            SaveStatus::kSaved);
  EXPECT_TRUE(job.WriteTo(writer).Rescaled());
  ASSERT_EQ(writer.Close().status, SaveStatus::kSaved);
  EXPECT_TRUE(ReadFileBytes(target) == InMemory(dir, source, 'W', 14));
}

TEST(RescaleJob, RefusesWhatRescaleRefusesAndATargetThatIsTheSource) {
  const TempDir dir;
  // The source bytes are kept to show that the refused write below leaves the file untouched.
  const std::string source = RandomFile(dir, 24, 30, 30, 5);
  const std::string before = ReadFileBytes(source);
  RescaleJob job;
  ReadOptions options;
  // 30 x 30 = 900 pixels is under this limit, so Open succeeds.
  options.maxPixels = 1000;
  ASSERT_EQ(job.Open(source.c_str(), options).status, LoadStatus::kLoaded);
  EXPECT_EQ(job.Plan('X', 10), RescaleStatus::kUnknownMode);
  // 30 x 2000000000 percent leaves int32.
  EXPECT_EQ(job.Plan('P', 2000000000), RescaleStatus::kSizeOutOfRange);
  EXPECT_EQ(job.Plan('P', 110), RescaleStatus::kOverCallerPixelLimit);  // 33 x 33 = 1089
  // 50 percent gives 15 x 15 = 225 pixels, under the limit of 1000.
  ASSERT_EQ(job.Plan('P', 50), RescaleStatus::kRescaled);
  // Naming the source as the target is refused.
  EXPECT_EQ(job.WriteTo(source.c_str()).target, SaveStatus::kTargetIsSource);
  EXPECT_TRUE(ReadFileBytes(source) == before);
  options.maxPixels = 100;
  // 900 source pixels are over a limit of 100, so Open itself refuses.
  EXPECT_EQ(job.Open(source.c_str(), options).status, LoadStatus::kOverCallerPixelLimit);
}

}  // namespace
}  // namespace korvel::test
