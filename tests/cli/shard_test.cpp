// Slices of a batch for array jobs: disjoint, covering, independent of order, and K and N taken
// from the command line or from Slurm's and Kubernetes' environment.
// Run: ctest --preset release -R 'Shard'
#include "cli/shard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::cli {
namespace {

// Builds an EnvironmentLookup over a fixed map, so ResolveShard can be tested without the process
// environment. The lambda holds its own copy of the map, so the lookup outlives the argument. A
// name missing from the map gives nullopt, which stands for an unset variable.
EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Unpadded numbers: "scan-0.bmp" to "scan-1999.bmp" for 2000, none of which is the pinned
// "scan-0001.bmp" below.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("scan-" + std::to_string(i) + ".bmp");
  return names;
}

TEST(Shard, SlicesAreDisjointAndCoverEveryNameOnce) {
  const std::vector<std::string> names = Names(2000);
  // A count of 1 puts every name in the one slice. A count of 64 leaves about 31 names a slice, so
  // balance is checked where the numbers are small.
  for (const std::int32_t count : {1, 2, 3, 4, 7, 64}) {
    std::map<std::string, int> owners;
    std::vector<std::size_t> sizes(std::size_t(count), 0);
    // Every slice is asked about every name. A name claimed by two slices ends with a count of 2,
    // and a name claimed by none is absent from owners.
    for (std::int32_t index = 0; index < count; ++index) {
      for (const std::string& name : names) {
        if (!InShard({index, count}, name)) continue;
        ++owners[name];
        ++sizes[std::size_t(index)];
      }
    }
    // Together with the check of each count being 1, this proves the slices are an exact
    // partition: every name claimed, none twice.
    ASSERT_EQ(owners.size(), names.size()) << count << " slices";
    for (const auto& [name, owned] : owners) EXPECT_EQ(owned, 1) << name;
    // Balanced as a fair random split would be (five standard deviations of the mean), so that
    // an array's tasks finish together.
    const double mean = double(names.size()) / count;
    for (const std::size_t size : sizes) {
      // For 4 slices the mean is 500 and the tolerance 5 × √500 ≈ 112, so each slice must hold 388
      // to 612 names. For 64 the mean is 31.25 and the tolerance ≈ 28.
      EXPECT_NEAR(double(size), mean, 5 * std::sqrt(mean)) << count << " slices";
    }
  }
}

TEST(Shard, MembershipDependsOnTheNameAloneNotOnItsPosition) {
  // The same name is in the same slice whatever else is listed, and in whatever order: values
  // fixed here so that a change of the hash, which would split a running array's files
  // differently across machines of two versions, is noticed.
  EXPECT_TRUE(InShard({0, 1}, "anything.bmp"));
  // Each name maps to the only index out of 4 expected to claim it. The empty name is included, so
  // a name of no bytes still lands in exactly one slice.
  const std::map<std::string, std::int32_t> sliceOf4 = {
      {"a.bmp", 3}, {"b.bmp", 3}, {"scan-0001.bmp", 3}, {"", 2}};
  for (const auto& [name, slice] : sliceOf4) {
    // All four indices are tried, so a name claimed by a second slice fails as surely as one
    // missing from its own.
    for (std::int32_t index = 0; index < 4; ++index) {
      EXPECT_EQ(InShard({index, 4}, name), index == slice) << "'" << name << "' slice " << index;
    }
  }
  // Names one byte apart spread over several slices.
  std::set<std::int32_t> used;
  // 26 names that differ only in their first byte. If the first byte had no effect on the slice,
  // all of them would land in the same slice and used would hold one index.
  for (char c = 'a'; c <= 'z'; ++c) {
    for (std::int32_t index = 0; index < 4; ++index) {
      if (InShard({index, 4}, std::string(1, c) + ".bmp")) used.insert(index);
    }
  }
  EXPECT_EQ(used.size(), 4u);
}

// One call of ResolveShard. value is the --shard text, count the --shard-count text, and
// environment the variables the lookup sees. An empty index means a refusal is expected, and then
// problemWords must occur in the problem text.
struct ResolveCase {
  const char* what;
  std::string value;
  std::optional<std::string> count;
  std::map<std::string, std::string> environment;
  std::optional<std::int32_t> index;  // nothing: refused
  std::int32_t total = 0;
  // The default "" matches any problem, because find of an empty string returns 0.
  const char* problemWords = "";
};

TEST(Shard, ResolvesFromTheCommandLineAndTheSchedulersEnvironment) {
  // Expected arithmetic: with SLURM_ARRAY_TASK_MIN 1, ID 4 gives index 3; with step 4, ID 12 gives
  // (12 − 0) / 4 = 3; ID 5 with step 4 is not a whole step and is refused. A count given on the
  // command line wins over SLURM_ARRAY_TASK_COUNT (6 of 8), and the Kubernetes index needs one.
  const std::vector<ResolveCase> cases = {
      {"explicit", "2/5", std::nullopt, {}, 2, 5},
      {"explicit first", "0/1", std::nullopt, {}, 0, 1},
      {"index past the count", "5/5", std::nullopt, {}, std::nullopt, 0, "out of range"},
      {"negative index", "-1/5", std::nullopt, {}, std::nullopt, 0, "at least 0"},
      {"no slices", "0/0", std::nullopt, {}, std::nullopt, 0, "at least 1"},
      {"no slash", "3", std::nullopt, {}, std::nullopt, 0, "K/N or auto"},
      {"not numbers", "a/b", std::nullopt, {}, std::nullopt, 0, "shard index"},
      {"count with K/N", "1/2", "2", {}, std::nullopt, 0, "--shard-count"},
      {"slurm from 0",
       "auto",
       std::nullopt,
       {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       3,
       4},
      {"slurm from 1",
       "auto",
       std::nullopt,
       {{"SLURM_ARRAY_TASK_ID", "4"},
        {"SLURM_ARRAY_TASK_MIN", "1"},
        {"SLURM_ARRAY_TASK_COUNT", "4"}},
       3,
       4},
      {"slurm with a step",
       "auto",
       std::nullopt,
       {{"SLURM_ARRAY_TASK_ID", "12"},
        {"SLURM_ARRAY_TASK_MIN", "0"},
        {"SLURM_ARRAY_TASK_STEP", "4"},
        {"SLURM_ARRAY_TASK_COUNT", "4"}},
       3,
       4},
      {"slurm off the step",
       "auto",
       std::nullopt,
       {{"SLURM_ARRAY_TASK_ID", "5"},
        {"SLURM_ARRAY_TASK_STEP", "4"},
        {"SLURM_ARRAY_TASK_COUNT", "4"}},
       std::nullopt,
       0,
       "range"},
      {"slurm without a count",
       "auto",
       std::nullopt,
       {{"SLURM_ARRAY_TASK_ID", "0"}},
       std::nullopt,
       0,
       "SLURM_ARRAY_TASK_COUNT"},
      {"slurm, count given",
       "auto",
       "8",
       {{"SLURM_ARRAY_TASK_ID", "6"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       6,
       8},
      {"kubernetes", "auto", "10", {{"JOB_COMPLETION_INDEX", "9"}}, 9, 10},
      {"kubernetes without a count",
       "auto",
       std::nullopt,
       {{"JOB_COMPLETION_INDEX", "1"}},
       std::nullopt,
       0,
       "--shard-count"},
      {"kubernetes past the count",
       "auto",
       "2",
       {{"JOB_COMPLETION_INDEX", "2"}},
       std::nullopt,
       0,
       "out of range"},
      {"no scheduler", "auto", std::nullopt, {}, std::nullopt, 0, "neither"},
  };
  for (const ResolveCase& c : cases) {
    std::string problem;
    const std::optional<Shard> shard =
        ResolveShard(c.value, c.count, Environment(c.environment), problem);
    if (c.index) {
      // ASSERT ends the test here, so the dereferences below never reach an empty optional.
      ASSERT_TRUE(shard.has_value()) << c.what << ": " << problem;
      EXPECT_EQ(shard->index, *c.index) << c.what;
      EXPECT_EQ(shard->count, c.total) << c.what;
    } else {
      EXPECT_FALSE(shard.has_value()) << c.what;
      // Only refusals check the problem text. An accepted case leaves it unread.
      EXPECT_NE(problem.find(c.problemWords), std::string::npos) << c.what << ": " << problem;
    }
  }
}

TEST(Shard, ArrayTasksGivenTheListInAnyOrderWriteEveryFileOnce) {
  test::TempDir dir;
  const std::string in = dir.File("in");
  std::filesystem::create_directory(in);
  std::vector<std::string> sources;
  for (int i = 0; i < 40; ++i) {
    sources.push_back(in + "/f" + std::to_string(i) + ".bmp");
    // Even files are 8-bit and odd ones 24-bit, all 9 × 7. The last argument is i, so no two files
    // share their bytes.
    test::WriteFileBytes(sources.back(), test::NoiseBmp(i % 2 == 0 ? 8 : 24, 9, 7, unsigned(i)));
  }
  // A fixed seed gives the same four orders on every run, so a failure can be repeated.
  std::mt19937 shuffle(7);
  std::map<std::string, int> written;
  for (int k = 0; k < 4; ++k) {
    // Each task lists the files in its own order, and into its own directory.
    std::shuffle(sources.begin(), sources.end(), shuffle);
    const std::string out = dir.File("out" + std::to_string(k));
    std::vector<std::string> args = {"--out-dir", out, "--shard", std::to_string(k) + "/4", "20"};
    args.insert(args.end(), sources.begin(), sources.end());
    const test::CliRun run = test::RunCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // A task whose slice holds no file may leave its directory uncreated. There is then nothing to
    // count.
    if (!std::filesystem::exists(out)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      ++written[name];
      const std::string expected = dir.File("expected-" + name);
      // The reference for each written file is made from the same source at the same threshold 20,
      // and the call must return 999 before the bytes are compared.
      ASSERT_EQ(test::CallPallisk(in + "/" + name, expected, 20), 999);
      EXPECT_TRUE(test::ReadFileBytes(entry.path().string()) == test::ReadFileBytes(expected))
          << name;
    }
  }
  // The source names "f0.bmp" to "f39.bmp" are unique, so 40 entries each counted once means every
  // file was written by exactly one task.
  EXPECT_EQ(written.size(), sources.size());
  for (const auto& [name, count] : written) EXPECT_EQ(count, 1) << name;
}

// One file split three ways: exactly one task writes it. The other two must still exit 0 with
// nothing on standard error.
TEST(Shard, ATaskWithNoFilesOfItsOwnSucceeds) {
  test::TempDir dir;
  const std::string source = dir.File("only.bmp");
  test::WriteFileBytes(source, test::NoiseBmp(24, 3, 3, 1));
  int written = 0;
  for (int k = 0; k < 3; ++k) {
    const test::CliRun run = test::RunCli(
        {"--out-dir", dir.File("out"), "--shard", std::to_string(k) + "/3", "5", source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    written += std::filesystem::exists(dir.File("out/only.bmp")) ? 1 : 0;
    // Removing the output lets the next task's check see only what that task wrote.
    std::filesystem::remove_all(dir.File("out"));
  }
  EXPECT_EQ(written, 1);
}

TEST(Shard, BadShardsAreUsageErrors) {
  test::TempDir dir;
  // The four refused forms: an index equal to the count, text that is not K/N, a count without
  // --shard, and a count beside an explicit K/N.
  for (const std::vector<std::string>& shard : {std::vector<std::string>{"--shard", "4/4"},
                                                {"--shard", "x"},
                                                {"--shard-count", "3"},
                                                {"--shard", "1/2", "--shard-count", "2"}}) {
    std::vector<std::string> args = {"--out-dir", dir.File("out")};
    args.insert(args.end(), shard.begin(), shard.end());
    // The source does not exist, so status 2 rather than 1 shows that the shard is refused before
    // any source is opened.
    args.insert(args.end(), {"5", dir.File("missing.bmp")});
    const test::CliRun run = test::RunCli(args);
    // shard[1] labels the case: "4/4", "x", "3" or "1/2".
    EXPECT_EQ(run.status, 2) << shard[1];
    EXPECT_NE(run.err.find("shard"), std::string::npos) << run.err;
    // The refusal comes before --out-dir is created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
  }
}

}  // namespace
}  // namespace korvel::cli
