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
                                                      const std::vector<std::string>& sources,
                                                      cli::FolderSameness sameness = {}) {
  // Add returns a task at once, or nothing when the decision must wait; Finish then hands over the
  // waiting ones, so `note` sees each source once.
  cli::Planner planner(outDir, sameness);
  std::vector<std::pair<std::string, std::string>> decided;
  const auto note = [&](const cli::Task& task) {
    decided.emplace_back(task.source, task.refused ? task.refused->reason : "");
  };
  for (const std::string& source : sources) {
    if (const std::optional<cli::Task> task = planner.Add(source)) note(*task);
  }
  planner.Finish(note);
  // Sorting makes the result independent of which tasks waited for Finish.
  std::sort(decided.begin(), decided.end());
  return decided;
}

// Each case builds files, hard links and symbolic links in a temporary folder and plans the
// sources into "out". A target that is a source, or that leads to one, is refused, and one file
// named twice is written only from its first name.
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
    // Working inside the folder lets the cases use short relative names that match the expected
    // reasons.
    fs::current_path(dir.path());
    for (const Entry& file : c.files) {
      fs::create_directories(fs::path(file.path).parent_path());
      // Each file holds its own path, so no two files have equal contents.
      if (file.kind == kFile) WriteFileBytes(file.path, file.path);
      if (file.kind == kHardLink) fs::create_hard_link(file.to, file.path);
      if (file.kind == kSymbolicLink) fs::create_symlink(file.to, file.path);
    }
    // In the fourth case out/x.bmp exists, so in/x.bmp's task waits until Finish. By then
    // out/x.bmp is known as a source, so in/x.bmp is refused even though it was named first.
    const auto decided = Plan("out", c.sources);
    // The working folder is restored before the check, so later cases and tests start from where
    // they were.
    fs::current_path(saved);
    EXPECT_EQ(decided, c.want);
  }
}

TEST(BatchPlan, ALinkInTheOutputFolderNeverLetsOneFileBeWrittenTwice) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links on Windows need a privilege";
#else
  const TempDir dir;
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  fs::create_directories("in");
  fs::create_directories("out");
  WriteFileBytes("in/scan-42.bmp", "a");
  WriteFileBytes("in/latest.bmp", "b");
  fs::create_symlink("scan-42.bmp", "out/latest.bmp");
  // Leads nowhere when the run starts: refused, as a single write refuses it.
  const auto dangling = Plan("out", {"in/scan-42.bmp", "in/latest.bmp"});
  // Leads to a target that the run has written by the time the link's source is planned.
  cli::Planner planner("out", {});
  // out/scan-42.bmp does not exist yet, so the first task is returned at once.
  const std::optional<cli::Task> first = planner.Add("in/scan-42.bmp");
  // Stands for the first task having written its target before the next source is planned.
  WriteFileBytes("out/scan-42.bmp", "written by the first task");
  // The link now leads to an existing file, so this task waits for Finish instead of starting.
  const std::optional<cli::Task> second = planner.Add("in/latest.bmp");
  std::vector<cli::Task> finished;
  planner.Finish([&](cli::Task task) { finished.push_back(std::move(task)); });
  fs::current_path(saved);

  EXPECT_EQ(dangling, (std::vector<std::pair<std::string, std::string>>{
                          {"in/latest.bmp", "is a dangling symbolic link: nothing written"},
                          {"in/scan-42.bmp", ""}}));
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->refused.has_value());
  EXPECT_FALSE(second.has_value()) << "have an existing target start before every source is known";
  // Finish releases only the waiting task, refused because the link's file is the target the first
  // task writes.
  ASSERT_EQ(finished.size(), 1u);
  ASSERT_TRUE(finished[0].refused.has_value()) << "have out/scan-42.bmp written twice";
  EXPECT_EQ(finished[0].refused->reason,
            "skipped: out/latest.bmp is already written from in/scan-42.bmp");
#endif
}

// With sameness at its defaults, names that differ only in case are two files. With both fields
// set, case and a trailing dot are ignored, so the second source's target is the first's and is
// skipped.
TEST(BatchPlan, NamesAreOneFileWhenTheOutputFolderSaysSo) {
  const cli::FolderSameness exact{};
  const cli::FolderSameness windowsLike{true, true};
  const struct {
    const char* what;
    cli::FolderSameness sameness;
    std::vector<std::string> sources;
    std::vector<std::pair<std::string, std::string>> want;
  } cases[] = {
      {"case differs, exact names",
       exact,
       {"d1/A.bmp", "d2/a.bmp"},
       {{"d1/A.bmp", ""}, {"d2/a.bmp", ""}}},
      {"case differs, case ignored",
       windowsLike,
       {"d1/photo.bmp", "d2/PHOTO.BMP"},
       {{"d1/photo.bmp", ""},
        {"d2/PHOTO.BMP", "skipped: out/PHOTO.BMP is already written from d1/photo.bmp"}}},
      {"a trailing dot, dots dropped",
       windowsLike,
       {"d1/photo.bmp", "d2/photo.bmp."},
       {{"d1/photo.bmp", ""},
        {"d2/photo.bmp.", "skipped: out/photo.bmp. is already written from d1/photo.bmp"}}},
      {"letters beyond ASCII keep their case",
       windowsLike,
       {"d1/\xC3\x89.bmp", "d2/\xC3\xA9.bmp"},
       {{"d1/\xC3\x89.bmp", ""}, {"d2/\xC3\xA9.bmp", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    fs::create_directories("out");
    const auto decided = Plan("out", c.sources, c.sameness);
    fs::current_path(saved);
    EXPECT_EQ(decided, c.want);
  }
}

TEST(BatchPlan, AFolderIsAskedHowItComparesNamesAndKeepsNoProbe) {
  const TempDir dir;
  const cli::FolderSameness sameness = cli::FolderSameness::Of(dir.path());
#ifdef _WIN32
  EXPECT_TRUE(sameness.ignoresCase);
#else
  // The test folders of this build live on a file system that tells case apart (ext4, tmpfs).
  EXPECT_FALSE(sameness.ignoresCase);
  EXPECT_FALSE(sameness.ignoresTrailingDots);
#endif
  // Of must leave no probe file behind in the folder it asked.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // A folder that does not exist gives the exact, case-telling answer.
  EXPECT_FALSE(cli::FolderSameness::Of(dir.File("missing")).ignoresCase);
}

// 5000 sources go in from a/, then the same names from b/. Each b/i.bmp has the same target as
// a/i.bmp, so every one must be refused, naming its a/ source, however large the index has grown.
TEST(BatchPlan, ManyNamesAreEachRememberedAsTheIndexGrows) {
  const TempDir dir;
  cli::Planner planner(dir.File("out"), {});
  constexpr int kNames = 5000;  // several times the index's first size
  for (const char* folder : {"a/", "b/"}) {
    for (int i = 0; i < kNames; ++i) {
      const std::string source = folder + std::to_string(i) + ".bmp";
      const std::optional<cli::Task> task = planner.Add(source);
      // The output folder was never created, so no target exists and each task is returned at
      // once.
      ASSERT_TRUE(task.has_value()) << source;
      if (folder[0] == 'a') {
        ASSERT_FALSE(task->refused.has_value()) << source << ": " << task->refused->reason;
      } else {
        ASSERT_TRUE(task->refused.has_value()) << "have " << source << " written twice";
        EXPECT_EQ(task->refused->reason, "skipped: " + task->target +
                                             " is already written from a/" + std::to_string(i) +
                                             ".bmp");
      }
    }
  }
}

// A task held back because its target exists goes to Abandon's callback, refused with the list's
// reason, and is never written.
TEST(BatchPlan, NothingWaitingIsWrittenWhenTheListBreaksOff) {
  const TempDir dir;
  fs::create_directories(dir.File("out"));
  WriteFileBytes(dir.File("out/a.bmp"), "exists");
  WriteFileBytes(dir.File("a.bmp"), "source");
  cli::Planner planner(dir.File("out"), {});
  EXPECT_FALSE(planner.Add(dir.File("a.bmp")).has_value()) << "have an existing target start";
  std::vector<cli::Task> abandoned;
  planner.Abandon([&](cli::Task task) { abandoned.push_back(std::move(task)); });
  ASSERT_EQ(abandoned.size(), 1u);
  ASSERT_TRUE(abandoned[0].refused.has_value());
  EXPECT_EQ(abandoned[0].refused->reason, "skipped: the list could not be read to its end");
}

}  // namespace
}  // namespace korvel::test
