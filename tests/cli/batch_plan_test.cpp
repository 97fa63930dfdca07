// Which source of a batch writes which target, decided without starting the program: files are
// told apart by identity, whatever names reach them.
// Run: ctest --preset release -R 'BatchPlan'
#include "cli/batch_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// Each source of a run, with "" when it is written, else the reason it is not; sorted.
std::vector<std::pair<std::string, std::string>> Plan(const std::string& outDir,
                                                      const std::vector<std::string>& sources) {
  cli::Planner planner(outDir);
  std::vector<std::pair<std::string, std::string>> decided;
  const auto note = [&](const cli::Task& task) {
    decided.emplace_back(task.source, task.refused ? task.refused->reason : "");
  };
  for (const std::string& source : sources) {
    if (const std::optional<cli::Task> task = planner.Add(source)) note(*task);
  }
  for (const cli::Task& task : planner.Finish()) note(task);
  std::sort(decided.begin(), decided.end());
  return decided;
}

TEST(BatchPlan, FilesAreOneWhenTheirIdentityIsOne) {
  enum Kind { kFile, kHardLink, kSymbolicLink };
  struct Entry {
    std::string path;
    Kind kind;
    std::string to;  // the file a link leads to
  };
  const struct {
    const char* what;
    std::vector<Entry> files;
    std::vector<std::string> sources;
    std::vector<std::pair<std::string, std::string>> want;  // in the order Plan sorts them
  } cases[] = {
      {"one source named twice",
       {{"in/a.bmp", kFile, ""}},
       {"in/a.bmp", "in/a.bmp"},
       {{"in/a.bmp", ""}, {"in/a.bmp", "skipped: out/a.bmp is already written from in/a.bmp"}}},
      {"a target that is a hard link of another source",
       {{"in/y.bmp", kFile, ""}, {"in/z.bmp", kFile, ""}, {"out/y.bmp", kHardLink, "in/z.bmp"}},
       {"in/y.bmp", "in/z.bmp"},
       {{"in/y.bmp", "skipped: its result would replace in/z.bmp, a source of this run"},
        {"in/z.bmp", ""}}},
      {"a target that is a symbolic link to another source",
       {{"in/y.bmp", kFile, ""},
        {"in/z.bmp", kFile, ""},
        {"out/y.bmp", kSymbolicLink, "../in/z.bmp"}},
       {"in/z.bmp", "in/y.bmp"},
       {{"in/y.bmp", "skipped: its result would replace in/z.bmp, a source of this run"},
        {"in/z.bmp", ""}}},
      {"a target that is another source, named later",
       {{"in/x.bmp", kFile, ""}, {"out/x.bmp", kFile, ""}},
       {"in/x.bmp", "out/x.bmp"},
       {{"in/x.bmp", "skipped: its result would replace out/x.bmp, a source of this run"},
        {"out/x.bmp", ""}}},
      {"two names of one existing target go to the first",
       {{"a/w.bmp", kFile, ""}, {"b/w.bmp", kFile, ""}, {"out/w.bmp", kFile, ""}},
       {"a/w.bmp", "b/w.bmp"},
       {{"a/w.bmp", ""}, {"b/w.bmp", "skipped: out/w.bmp is already written from a/w.bmp"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (std::any_of(c.files.begin(), c.files.end(),
                    [](const Entry& e) { return e.kind == kSymbolicLink; })) {
      continue;  // symbolic links on Windows need a privilege
    }
#endif
    const TempDir dir;
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    for (const Entry& file : c.files) {
      fs::create_directories(fs::path(file.path).parent_path());
      if (file.kind == kFile) WriteFileBytes(file.path, file.path);
      if (file.kind == kHardLink) fs::create_hard_link(file.to, file.path);
      if (file.kind == kSymbolicLink) fs::create_symlink(file.to, file.path);
    }
    const auto decided = Plan("out", c.sources);
    fs::current_path(saved);
    EXPECT_EQ(decided, c.want);
  }
}

TEST(BatchPlan, NothingWaitingIsWrittenWhenTheListBreaksOff) {
  const TempDir dir;
  fs::create_directories(dir.File("out"));
  WriteFileBytes(dir.File("out/a.bmp"), "exists");
  WriteFileBytes(dir.File("a.bmp"), "source");
  cli::Planner planner(dir.File("out"));
  EXPECT_FALSE(planner.Add(dir.File("a.bmp")).has_value()) << "have an existing target start";
  const std::vector<cli::Task> abandoned = planner.Abandon();
  ASSERT_EQ(abandoned.size(), 1u);
  ASSERT_TRUE(abandoned[0].refused.has_value());
  EXPECT_EQ(abandoned[0].refused->reason, "skipped: the list could not be read to its end");
}

}  // namespace
}  // namespace korvel::test
