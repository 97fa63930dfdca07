// --max-pixels N: a cap for services that take untrusted uploads. A picture over it is refused
// after its header, before its pixels are allocated or any target is written.
// Run: ctest --preset release -R 'MaxPixels'
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

TEST(MaxPixels, PicturesOverTheCapAreRefusedBeforeAnyWork) {
  const TempDir dir;
  // 60 bytes that claim 16384 x 16384 pixels: without the cap, 1 GiB of pixels and an 805 MB
  // target; with it, refused within an address space far too small for either.
  BmpBuilder claim;
  claim.biWidth = 16384;
  claim.biHeight = 16384;
  claim.pixelData = "tiny";
  const std::string huge = dir.File("huge.bmp");
  WriteFileBytes(huge, claim.Build());
  const std::string small = dir.File("small.bmp");  // 10 x 10 = 100 pixels
  WriteFileBytes(small, NoiseBmp(24, 10, 10));
  const std::string target = dir.File("t.bmp");
  const std::string out = dir.File("out");
  CliOptions scarce;
  scarce.memoryLimit = rlim_t{64} << 20;
  const std::string refused = "picture larger than the pixel limit given (--max-pixels 100)";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string err;
    std::vector<std::string> written;
  } cases[] = {
      {"whiten",
       {"--max-pixels", "100", huge, target, "30"},
       "pallisk: " + huge + ": " + refused,
       {}},
      {"whiten at the cap", {small, target, "30", "--max-pixels=100"}, "", {target}},
      {"batch",
       {"--out-dir", out, "--max-pixels", "100", "30", huge, small},
       "pallisk: " + huge + ": " + refused + "\npallisk: 1 of 2 files failed",
       {out + "/small.bmp"}},
      {"rescale source",
       {"rescale", "--max-pixels", "100", "P", "50", huge, target},
       "pallisk: " + huge + ": " + refused,
       {}},
      {"rescale result",
       {"rescale", "P", "200", small, target, "--max-pixels", "100"},
       "pallisk: " + small + ": rescaled size larger than the pixel limit given (--max-pixels 100)",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out);
    std::filesystem::remove(target);
    // The sanitizers reserve far more address space than the limit; Windows has no such limit.
    const CliRun run = RunCli(c.args, kSanitized || !kHasResourceLimits ? CliOptions{} : scarce);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(run.err, c.err.empty() ? "" : c.err + "\n");
    for (const std::string& file : c.written) EXPECT_TRUE(FileExists(file)) << file;
    if (c.written.empty()) {
      EXPECT_FALSE(FileExists(target));
    }
  }
}

TEST(MaxPixels, BadCapsAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* complaint;
  } cases[] = {
      {{"--max-pixels", "0", "a.bmp", "b.bmp", "3"},
       "pixel limit '0' is not a whole number of at least 1"},
      {{"a.bmp", "b.bmp", "3", "--max-pixels=1e6"},
       "pixel limit '1e6' is not a whole number of at least 1"},
      {{"a.bmp", "b.bmp", "3", "--max-pixels"}, "option --max-pixels needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("pallisk: ") + c.complaint + " (try pallisk --help)\n");
  }
}

}  // namespace
}  // namespace korvel::test
