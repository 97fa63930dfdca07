// The replacement that the command and the module share answers why it did not happen, with the
// system's error, so that each caller words its own message.
// Run: ctest --preset release -R 'AtomicReplace'
#include "platform/atomic_replace.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace korvel::test {
namespace {

using platform::ReplaceProblem;

platform::WriteFailure WriteNew(std::FILE* file) {
  std::fputs("new", file);
  return std::nullopt;
}

TEST(AtomicReplace, EachRefusalNamesItsProblemAndError) {
  const TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  WriteFileBytes(dir.File("kept.bmp"), "old");
  struct Case {
    const char* name;
    std::string target;
    platform::Writer write;
    ReplaceProblem problem;
    int error;
    std::string folder;
  };
  const Case cases[] = {
      {"directory", dir.File("folder"), WriteNew, ReplaceProblem::kDirectory, 0, ""},
      {"missing folder", dir.File("nowhere/t.bmp"), WriteNew, ReplaceProblem::kTemporaryNotCreated,
       ENOENT, dir.File("nowhere")},
      {"writer refuses", dir.File("kept.bmp"),
       [](std::FILE*) { return platform::WriteFailure{"its own reason"}; },
       ReplaceProblem::kWriteFailed, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ReplaceResult result = platform::ReplaceAtomically(c.target, c.write);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_FALSE(result.ok());
#ifndef _WIN32
    // Windows answers its own codes, which the message turns into the same text.
    EXPECT_EQ(result.error, c.error);
#endif
    EXPECT_EQ(result.folder, c.folder);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("kept.bmp")), "old");
}

TEST(AtomicReplace, AWrittenTargetIsOkAndComplete) {
  const TempDir dir;
  const platform::ReplaceResult result = platform::ReplaceAtomically(dir.File("t.bmp"), WriteNew);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(ReadFileBytes(dir.File("t.bmp")), "new");
}

}  // namespace
}  // namespace korvel::test
