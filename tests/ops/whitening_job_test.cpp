// Run: ctest --preset release -R WhiteningJob
// The public whitening job: the bytes the toolkit's load, WhitenFlatAreas and save give, to a
// path or an open stream; a target path that is the source itself refused before it is touched;
// the reading options' pixel limit.
#include "korvel/ops/whitening_job.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace korvel {
namespace {

// A 5 x 4 picture at `depth` with flat and changing areas, saved by the toolkit.
std::string Picture(const test::TempDir& dir, std::int32_t depth) {
  // The depth is set before the size and the pixels, so the picture is saved at `depth` bits and
  // each depth gets its own stored form.
  BitmapImage image;
  EXPECT_TRUE(image.ChangeBitDepth(depth));
  EXPECT_TRUE(image.Resize(5, 4));
  for (std::int32_t c = 0; c < 5; ++c) {
    for (std::int32_t r = 0; r < 4; ++r) {
      // Column 0 is 40/0/0 on every row, a flat column. Column 1 changes red by 9 per row. Columns
      // 2 to 4 change blue by 60 per row. With the threshold of 30 used below, these fall on
      // either side of it.
      image.At(c, r) = PixelBgra{std::uint8_t(c < 2 ? 40 : 60 * r), std::uint8_t(30 * c),
                                 std::uint8_t(r * c * 9), 0};
    }
  }
  // The depth is in the name, so the sources of all six depths can share one folder without
  // overwriting each other.
  const std::string path = dir.File("source" + std::to_string(depth) + ".bmp");
  EXPECT_TRUE(image.SaveToFile(path.c_str()));
  return path;
}

// Builds the wanted bytes the in-memory way (load, WhitenFlatAreas, save) in a folder of its own,
// so want.bmp never lands among the caller's files.
std::string Expected(const std::string& source, std::int32_t threshold) {
  BitmapImage image;
  EXPECT_TRUE(image.LoadFromFile(source.c_str()));
  WhitenFlatAreas(image, threshold);
  test::TempDir dir;
  EXPECT_TRUE(image.SaveToFile(dir.File("want.bmp").c_str()));
  return test::ReadFileBytes(dir.File("want.bmp"));
}

TEST(WhiteningJob, WritesTheToolkitsBytesToAPathAndToAStream) {
  const test::TempDir dir;
  for (const std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(std::to_string(depth) + " bits");
    const std::string source = Picture(dir, depth);
    const std::string want = Expected(source, 30);
    const std::string toPath = dir.File("path.bmp");
    const WhitenResult byPath = WhitenFile(source.c_str(), toPath.c_str(), 30);
    EXPECT_TRUE(byPath.Whitened());
    EXPECT_TRUE(test::ReadFileBytes(toPath) == want);

    // A job is opened once on the source, then written. The stream case leaves opening and closing
    // the target file to the caller.
    WhiteningJob job;
    ASSERT_EQ(job.Open(source.c_str()).status, LoadStatus::kLoaded);
    const std::string toStream = dir.File("stream.bmp");
    std::FILE* file = std::fopen(toStream.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(job.WriteTo(file, 30).Whitened());
    // The close must succeed before the file is read back, since bytes still buffered in the
    // stream would otherwise be missing from the comparison.
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_TRUE(test::ReadFileBytes(toStream) == want);
  }
}

TEST(WhiteningJob, RefusesATargetPathThatIsTheSourceAndLeavesIt) {
  const test::TempDir dir;
  const std::string source = Picture(dir, 24);
  const std::string before = test::ReadFileBytes(source);
  // "/./" spells the same file differently, so a plain string comparison of paths would not catch
  // it.
  std::vector<std::string> sameFile = {source, dir.path() + "/./" + "source24.bmp"};
#ifndef _WIN32
  // A hard link and a symbolic link reach the same file under other names, and both must still be
  // refused.
  ASSERT_EQ(link(source.c_str(), dir.File("hard.bmp").c_str()), 0);
  ASSERT_EQ(symlink(source.c_str(), dir.File("soft.bmp").c_str()), 0);
  sameFile.push_back(dir.File("hard.bmp"));
  sameFile.push_back(dir.File("soft.bmp"));
#endif
  for (const std::string& target : sameFile) {
    SCOPED_TRACE(target);
    WhiteningJob job;
    ASSERT_EQ(job.Open(source.c_str()).status, LoadStatus::kLoaded);
    EXPECT_TRUE(job.IsSource(target.c_str()));
    const WhitenResult result = job.WriteTo(target.c_str(), 30);
    // The source loaded, so the refusal is reported on the target side only.
    EXPECT_EQ(result.source, LoadStatus::kLoaded);
    EXPECT_EQ(result.target, SaveStatus::kTargetIsSource);
    EXPECT_TRUE(test::ReadFileBytes(source) == before) << "the source was written";
  }
  WhiteningJob job;
  ASSERT_EQ(job.Open(source.c_str()).status, LoadStatus::kLoaded);
  EXPECT_FALSE(job.IsSource(dir.File("other.bmp").c_str()));
}

TEST(WhiteningJob, SourceFailuresComeWithTheirReason) {
  const test::TempDir dir;
  // 5 x 4 is 20 pixels. A limit of 20 loads and 19 refuses, so a picture exactly at the limit
  // passes.
  const std::string source = Picture(dir, 8);  // 20 pixels
  const struct {
    const char* name;
    std::string path;
    std::int64_t maxPixels;
    LoadStatus status;
    int error;
  } cases[] = {
      {"within the limit", source, 20, LoadStatus::kLoaded, 0},
      {"over the limit", source, 19, LoadStatus::kOverCallerPixelLimit, 0},
      {"missing", dir.File("missing.bmp"), kMaxPixels, LoadStatus::kCannotOpen, ENOENT},
      {"a directory", dir.path(), kMaxPixels, LoadStatus::kCannotOpen, EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.maxPixels = c.maxPixels;
    const std::string target = dir.File("target.bmp");
    // The target is removed first so that FileExists reflects only the case at hand.
    std::remove(target.c_str());
    const WhitenResult result = WhitenFile(c.path.c_str(), target.c_str(), 30, options);
    EXPECT_EQ(result.source, c.status);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(test::FileExists(target), c.status == LoadStatus::kLoaded);
  }
  // Writing without a source that opened writes nothing.
  WhiteningJob never;
  EXPECT_EQ(never.WriteTo(dir.File("never.bmp").c_str(), 30).source, LoadStatus::kCannotOpen);
  EXPECT_FALSE(test::FileExists(dir.File("never.bmp")));
}

}  // namespace
}  // namespace korvel
