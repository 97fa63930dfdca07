// Batch mode's command line, read without starting the program.
// Run: ctest --preset release -R 'BatchOptions'
#include "cli/batch_options.hpp"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Each case spells the output folder, the job count, the threshold, the sources and the lists
// differently, and the parsed options must match. jobs stays 0 when no -j or --jobs is given, and
// a later option wins, so "-j 3 --jobs=2" gives 2.
TEST(BatchOptions, EachSpellingOfAnOptionGivesTheSameOptions) {
  const struct {
    std::vector<std::string> args;
    std::string outDir;
    std::int32_t jobs;
    std::int32_t threshold;
    std::vector<std::string> sources;
    std::vector<std::string> lists;  // "0:" before a --list0 file
  } cases[] = {
      {{"--out-dir", "o", "5", "a.bmp"}, "o", 0, 5, {"a.bmp"}, {}},
      {{"--out-dir=o", "-j4", "5", "a.bmp", "b.bmp"}, "o", 4, 5, {"a.bmp", "b.bmp"}, {}},
      {{"-j", "3", "--jobs=2", "--out-dir", "o", "5", "a.bmp"}, "o", 2, 5, {"a.bmp"}, {}},
      // A negative threshold is a number, not an option.
      {{"--out-dir", "o", "-7", "a.bmp"}, "o", 0, -7, {"a.bmp"}, {}},
      // After "--" a word that looks like an option is a source.
      {{"--out-dir", "o", "--", "5", "--list"}, "o", 0, 5, {"--list"}, {}},
      {{"--out-dir", "o", "--list", "-", "--list0=l0", "5"}, "o", 0, 5, {}, {"-", "0:l0"}},
  };
  for (const auto& c : cases) {
    // The third word, or the first in short cases, tells the cases apart in a failure.
    SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[0]);
    EXPECT_TRUE(cli::IsBatchCommand(c.args));
    std::string problem;
    const std::optional<cli::BatchOptions> options = cli::ParseBatchOptions(c.args, problem);
    ASSERT_TRUE(options.has_value()) << problem;
    EXPECT_EQ(options->outDir, c.outDir);
    EXPECT_EQ(options->jobs, c.jobs);
    EXPECT_EQ(options->threshold, c.threshold);
    EXPECT_EQ(options->sources, c.sources);
    std::vector<std::string> lists;
    for (const cli::ListSource& list : options->lists) {
      // Lists are compared as strings, with "0:" marking a NUL-separated one, so that one vector
      // holds both kinds.
      lists.push_back((list.nulSeparated ? "0:" : "") + list.path);
    }
    EXPECT_EQ(lists, c.lists);
  }
}

// Neither command names a batch option before "--", so both read as single-file commands.
TEST(BatchOptions, WordsAfterADoubleDashOrNumbersAreNoBatchCommand) {
  EXPECT_FALSE(cli::IsBatchCommand({"a.bmp", "b.bmp", "-5"}));
  EXPECT_FALSE(cli::IsBatchCommand({"--", "--out-dir", "b.bmp", "5"}));
}

// A list with a threshold is enough to parse, but a threshold alone leaves no source, and the
// problem says so.
TEST(BatchOptions, AListAloneIsEnoughButNothingAtAllIsAMistake) {
  std::string problem;
  EXPECT_TRUE(cli::ParseBatchOptions({"--out-dir", "o", "--list", "l", "5"}, problem));
  EXPECT_FALSE(cli::ParseBatchOptions({"--out-dir", "o", "5"}, problem));
  EXPECT_EQ(problem, "batch mode needs at least one SOURCE (or a --list FILE)");
}

}  // namespace
}  // namespace korvel::test
