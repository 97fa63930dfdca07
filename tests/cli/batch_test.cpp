// Batch mode: many sources into one directory on several threads, a bad file reported without
// stopping the others, and an exit status that says whether any failed.
// Run: ctest --preset release -R 'Batch'
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

// Sources of several depths in dir/in, with what Pallisk makes of each at `threshold`.
struct BatchFixture {
  // Builds eight 17 by 11 noise pictures in `in`, each seeded by its index, and has the library's
  // Pallisk make each expected result at the same threshold the test will pass. `good` always gets
  // all eight paths in order. `want` gets an entry only for a picture whose call returned 999, so
  // loops over `want` cover only those.
  explicit BatchFixture(std::int32_t threshold) {
    std::filesystem::create_directory(in);
    // 24 and 8 appear twice but with different seeds, so all eight files differ; goodN always sits
    // at position N here.
    const std::uint16_t depths[] = {1, 4, 8, 16, 24, 32, 24, 8};
    for (std::size_t i = 0; i < std::size(depths); ++i) {
      const std::string name = "good" + std::to_string(i) + ".bmp";
      WriteFileBytes(in + "/" + name, NoiseBmp(depths[i], 17, 11, unsigned(i)));
      const std::string expected = dir.File("expected-" + name);
      // The expected file is made in `dir` itself, outside `in` and `out`, so it is neither a
      // source nor mistaken for a result of the command.
      if (CallPallisk(in + "/" + name, expected, threshold) == 999) {
        want[name] = ReadFileBytes(expected);
      }
      good.push_back(in + "/" + name);
    }
  }
  // `dir` must stay declared first: `in` and `out` are computed from it while the members are
  // built, before the constructor body runs.
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  std::vector<std::string> good;
  // Keyed by base name, because batch mode writes each result under its source's base name in
  // `out`.
  std::map<std::string, std::string> want;  // base name -> bytes Pallisk writes
};

TEST(Batch, OneBadFileIsReportedAndTheOthersAreWritten) {
  BatchFixture f(30);
  const std::string bad = f.in + "/bad.bmp";
  // Long enough to hold both headers, so the check fails on content ("not a BMP file") rather than
  // on length, as the two-byte "BM" does later.
  WriteFileBytes(bad, "not a picture at all, but long enough for the two headers ..");
  // The threshold is the first word that is not an option; the sources follow it.
  std::vector<std::string> args = {"--out-dir", f.out, "-j", "3", "30"};
  // Four good files, the bad one, then the other four: the failure sits in the middle of the nine,
  // which is the 9 in the summary.
  args.insert(args.end(), f.good.begin(), f.good.begin() + 4);
  args.push_back(bad);
  args.insert(args.end(), f.good.begin() + 4, f.good.end());
  const CliRun run = RunCli(args);
  // 1 means the run finished with failures; command-line mistakes give 2 instead.
  EXPECT_EQ(run.status, 1);
  // Not a terminal: no progress line, only the failure and the summary.
  EXPECT_EQ(run.err, "pallisk: " + bad + ": not a BMP file\npallisk: 1 of 9 files failed\n");
  EXPECT_FALSE(FileExists(f.out + "/bad.bmp"));
  // ASSERT so the loop below cannot pass while checking nothing: all eight library calls must have
  // returned 999.
  ASSERT_EQ(f.want.size(), 8u);
  for (const auto& [name, bytes] : f.want) {
    SCOPED_TRACE(name);
    // Compared with == inside EXPECT_TRUE, so a mismatch prints this message instead of two binary
    // strings.
    EXPECT_TRUE(ReadFileBytes(f.out + "/" + name) == bytes)
        << "have bytes that differ from Pallisk's";
  }
}

TEST(Batch, AllGoodIsSilentAndSucceedsWhateverTheJobCount) {
  // 64 jobs is more than the eight files. Each pass builds a fresh fixture, so no output carries
  // over between passes.
  for (const char* jobs : {"1", "2", "64"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    BatchFixture f(-7);
    // The job count is joined to -j, "--out-dir=" is given in its joined form, and "-7" is taken
    // as a negative threshold, not as an option.
    std::vector<std::string> args = {std::string("-j") + jobs, "-7", "--out-dir=" + f.out};
    args.insert(args.end(), f.good.begin(), f.good.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0);
    // With nothing failed, standard error stays empty, without even a summary line.
    EXPECT_EQ(run.err, "");
    for (const auto& [name, bytes] : f.want) {
      EXPECT_TRUE(ReadFileBytes(f.out + "/" + name) == bytes) << name;
    }
  }
}

TEST(Batch, ListFileAddsSourcesOnePerLine) {
  BatchFixture f(12);
  const std::string list = f.dir.File("list.txt");
  // A CRLF line, a blank line and a source named on the command line too.
  WriteFileBytes(list, f.good[1] + "\r\n\n" + f.good[2] + "\n" + f.good[3]);
  const CliRun run = RunCli({"--out-dir", f.out, "--list", list, "12", f.good[0]});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(f.out)) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  // Exactly four names: the CR was not kept as part of any name, and the blank line made no
  // source.
  EXPECT_EQ(written,
            (std::vector<std::string>{"good0.bmp", "good1.bmp", "good2.bmp", "good3.bmp"}));
  // good1.bmp holding good1's result shows that the CRLF line named good1.bmp itself.
  EXPECT_TRUE(ReadFileBytes(f.out + "/good1.bmp") == f.want["good1.bmp"]);

  CliOptions fromStdin;
  fromStdin.input = f.good[4] + "\n";
  // "-" reads the list from standard input; the output directory already holds four results, and
  // good4.bmp is added beside them.
  const CliRun piped = RunCli({"--out-dir", f.out, "--list", "-", "12"}, fromStdin);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(ReadFileBytes(f.out + "/good4.bmp") == f.want["good4.bmp"]);
}

TEST(Batch, ProgressLineOnlyOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "the tests have no console to give the command";
#else
  BatchFixture f(30);
  const std::string bad = f.in + "/bad.bmp";
  // Two bytes are too few for the headers, so this fails on length ("file too short") rather than
  // on content.
  WriteFileBytes(bad, "BM");
  std::vector<std::string> args = {"--out-dir", f.out, "30", bad};
  args.insert(args.end(), f.good.begin(), f.good.end());
  CliOptions terminal;
  terminal.errorToTerminal = true;
  const CliRun run = RunCli(args, terminal);
  EXPECT_EQ(run.status, 1);
  // The counter is redrawn in place; the failure gets a line of its own after clearing it.
  EXPECT_NE(run.err.find("\rpallisk: 9/9 files, 1 failed"), std::string::npos) << run.err;
  // \r then ESC [K returns to the start of the line and erases it, so the failure does not trail
  // after a partly drawn counter.
  EXPECT_NE(run.err.find("\r\033[Kpallisk: " + bad + ": file too short for the BMP headers"),
            std::string::npos)
      << run.err;
  // The summary is still printed when standard error is a terminal.
  EXPECT_NE(run.err.find("pallisk: 1 of 9 files failed"), std::string::npos) << run.err;
  EXPECT_TRUE(ReadFileBytes(f.out + "/good7.bmp") == f.want["good7.bmp"]);
#endif
}

TEST(Batch, TwoSourcesWithOneBaseNameDoNotOverwriteEachOther) {
  BatchFixture f(5);
  const std::string other = f.dir.File("other");
  std::filesystem::create_directory(other);
  // A different 2 by 2 picture with the same base name as good0.bmp.
  WriteFileBytes(other + "/good0.bmp", NoiseBmp(24, 2, 2));
  const CliRun run = RunCli({"--out-dir", f.out, "5", f.good[0], other + "/good0.bmp"});
  EXPECT_EQ(run.status, 1);
  // The first source named wins the target; the second is skipped and counted as a failure.
  EXPECT_EQ(run.err, "pallisk: " + other + "/good0.bmp: skipped: " + f.out +
                         "/good0.bmp is already written from " + f.good[0] +
                         "\npallisk: 1 of 2 files failed\n");
  EXPECT_TRUE(ReadFileBytes(f.out + "/good0.bmp") == f.want["good0.bmp"]);
}

TEST(Batch, BadCommandLinesAreUsageErrors) {
  const TempDir dir;
  // Each case must end with status 2 and one line of standard error that contains the complaint.
  const struct {
    std::vector<std::string> args;
    const char* complaint;
  } cases[] = {
      {{"--out-dir"}, "option --out-dir needs a value"},
      {{"--out-dir", dir.path()}, "batch mode needs a THRESHOLD"},
      {{"--out-dir", dir.path(), "5"}, "batch mode needs at least one SOURCE"},
      {{"--list", "x.txt", "5"}, "batch mode needs --out-dir DIR"},
      {{"--out-dir", dir.path(), "-j", "0", "5", "a.bmp"}, "job count '0' must be from 1 to 1024"},
      {{"--out-dir", dir.path(), "-jx", "5", "a.bmp"}, "job count 'x' is not a whole number"},
      {{"--out-dir", dir.path(), "--fast", "5", "a.bmp"}, "unknown option '--fast'"},
      {{"--out-dir", dir.path(), "five", "a.bmp"}, "threshold 'five' is not a whole number"},
      // A word that would steer the terminal is quoted.
      {{"--out-dir", dir.path(), "--\x1B[2J", "5", "a.bmp"}, "unknown option '--'$'\\033''[2J'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    // ASSERT stops the case if there is more than one line, before the complaint is searched for
    // in extra text.
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << "have " << run.err;
  }
}

TEST(Batch, MissingListFileStopsBeforeAnyWork) {
  BatchFixture f(1);
  const std::string list = f.dir.File("no-list.txt");
  const CliRun run = RunCli({"--out-dir", f.out, "--list", list, "1", f.good[0]});
  // A list that cannot be opened gives status 1, not the usage status 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "pallisk: " + list + ": cannot open the list file (No such file or directory)\n");
  // No result exists even for good0, named on the command line: the list is opened before any
  // source is processed.
  EXPECT_FALSE(FileExists(f.out + "/good0.bmp"));
}

// Files of a run laid out under one directory, named relative to it as the command sees them.
struct Layout {
  // A `path` relative to the layout's directory, plus either a seed or a link target.
  struct File {
    std::string path;
    unsigned seed;       // a noise picture
    std::string linkTo;  // or, when set, a symbolic link to this
  };
  // Creates each file's parent directories first. A link is made with `linkTo` exactly as given,
  // so a relative target resolves from the link's own directory, and it gets no entry in
  // `original`. Any other entry becomes a 9 by 7 picture, 24-bit for an odd seed and 8-bit for an
  // even one.
  explicit Layout(const std::vector<File>& files) {
    for (const File& file : files) {
      std::filesystem::create_directories(std::filesystem::path(dir.File(file.path)).parent_path());
      if (!file.linkTo.empty()) {
        std::filesystem::create_symlink(file.linkTo, dir.File(file.path));
        continue;
      }
      original[file.path] = NoiseBmp(file.seed % 2 ? 24 : 8, 9, 7, file.seed);
      WriteFileBytes(dir.File(file.path), original[file.path]);
    }
  }
  // What Pallisk makes of the original bytes of `path`.
  std::string Whitened(const std::string& path, std::int32_t threshold) const {
    const TempDir scratch;
    WriteFileBytes(scratch.File("in.bmp"), original.at(path));
    if (CallPallisk(scratch.File("in.bmp"), scratch.File("out.bmp"), threshold) != 999) return "";
    return ReadFileBytes(scratch.File("out.bmp"));
  }
  TempDir dir;
  std::map<std::string, std::string> original;
};

TEST(Batch, NoRunWritesOntoOneOfItsSources) {
  const struct {
    const char* what;
    std::vector<Layout::File> files;
    std::vector<std::string> sources;
    bool viaList;
    std::string err;
    // An empty string means the file must still hold its original bytes; otherwise it must hold
    // the result made from the named file's original.
    std::vector<std::pair<std::string, std::string>> want;  // file -> "" unchanged, or whitened
                                                            // from this file's original
  } cases[] = {
      {"a source in the output directory is written from itself only",
       {{"a/x.bmp", 1, ""}, {"out/x.bmp", 2, ""}},
       {"a/x.bmp", "out/x.bmp"},
       false,
       "pallisk: a/x.bmp: skipped: its result would replace out/x.bmp, a source of this run\n"
       "pallisk: 1 of 2 files failed\n",
       {{"a/x.bmp", ""}, {"out/x.bmp", "out/x.bmp"}}},
      {"the same in the other order, from a list",
       {{"a/x.bmp", 1, ""}, {"out/x.bmp", 2, ""}},
       {"out/x.bmp", "a/x.bmp"},
       true,
       "pallisk: a/x.bmp: skipped: its result would replace out/x.bmp, a source of this run\n"
       "pallisk: 1 of 2 files failed\n",
       {{"a/x.bmp", ""}, {"out/x.bmp", "out/x.bmp"}}},
      {"a target that links to another source is the same file under another name",
       {{"in/y.bmp", 3, ""}, {"in/z.bmp", 4, ""}, {"out/y.bmp", 0, "../in/z.bmp"}},
       {"in/y.bmp", "in/z.bmp"},
       false,
       "pallisk: in/y.bmp: skipped: its result would replace in/z.bmp, a source of this run\n"
       "pallisk: 1 of 2 files failed\n",
       {{"in/y.bmp", ""}, {"in/z.bmp", ""}, {"out/z.bmp", "in/z.bmp"}}},
      {"an existing target written by two sources goes to the first",
       {{"a/w.bmp", 5, ""}, {"b/w.bmp", 6, ""}, {"out/w.bmp", 7, ""}},
       {"a/w.bmp", "b/w.bmp"},
       true,
       "pallisk: b/w.bmp: skipped: out/w.bmp is already written from a/w.bmp\n"
       "pallisk: 1 of 2 files failed\n",
       {{"a/w.bmp", ""}, {"b/w.bmp", ""}, {"out/w.bmp", "a/w.bmp"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Symbolic links on Windows need a privilege.
    if (std::any_of(c.files.begin(), c.files.end(), [](auto& f) { return !f.linkTo.empty(); })) {
      continue;
    }
#endif
    const Layout layout(c.files);
    CliOptions options;
    // Relative names in the arguments and in the expected messages resolve against the layout's
    // root.
    options.workingDirectory = layout.dir.path();
    std::vector<std::string> args = {"--out-dir", "out", "-j", "2", "20"};
    if (c.viaList) {
      // "--list -" takes the sources from standard input, one per line, in the order the case
      // gives.
      args.insert(args.end(), {"--list", "-"});
      for (const std::string& source : c.sources) options.input += source + "\n";
    } else {
      args.insert(args.end(), c.sources.begin(), c.sources.end());
    }
    const CliRun run = RunCli(args, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    for (const auto& [file, from] : c.want) {
      SCOPED_TRACE(file);
      // 20 matches the threshold passed to the command.
      const std::string want = from.empty() ? layout.original.at(file) : layout.Whitened(from, 20);
      // Guards against both sides being empty, for instance when the library call did not return
      // 999.
      EXPECT_FALSE(want.empty());
      EXPECT_TRUE(ReadFileBytes(layout.dir.File(file)) == want)
          << (from.empty() ? "have it changed" : "have bytes other than the result of " + from);
    }
  }
}

TEST(Batch, BrokenListsAreReportedAndNeverCutShortSilently) {
  BatchFixture f(9);
  const std::string longName = f.in + "/" + std::string(5000, 'n') + ".bmp";
  // Cut at the limit, this line would end in a CR and pass for a name of 4095 bytes.
  std::string crAtTheLimit(5000, 'c');
  // Bytes 0 to 4094 are 'c', byte 4095 is the CR, and 904 more 'c' follow.
  crAtTheLimit[4095] = '\r';
#ifdef _WIN32
  // Windows names hold no control characters; a line list cannot take this one either.
  const std::string oddBase = "new line.bmp";
  // Windows opens no directory as a file, where Linux opens it and then fails to read it.
  const std::string directoryComplaint = "cannot open the list file (Permission denied)";
#else
  // A name holding a newline can be given only through --list0.
  const std::string oddBase = "new\nline.bmp";
  const std::string directoryComplaint = "cannot read the list file (Is a directory)";
#endif
  const std::string oddName = f.in + "/" + oddBase;
  // good2's bytes make it a valid picture under the odd name.
  WriteFileBytes(oddName, ReadFileBytes(f.good[2]));
  const struct {
    const char* option;
    std::string list;  // the list's bytes
    std::string path;  // or, when set, this file as the list
    int status;
    std::string complaint;  // after "pallisk: LIST: "; empty: none
    // Sorted base names expected in the output directory afterwards. oddBase starts with 'n', so
    // it sorts after the goodN names.
    std::vector<std::string> written;
  } cases[] = {
      {"--list",
       f.good[0] + "\n" + f.good[1] + "\n" + f.good[2],
       "",
       0,
       "",
       {"good0.bmp", "good1.bmp", "good2.bmp"}},
      // As find -print0 writes it: only the first name would be taken as a line.
      {"--list",
       f.good[0] + '\0' + f.good[1] + '\0',
       "",
       1,
       "line 1 holds a NUL byte (for NUL-separated names, as find -print0 writes them, use "
       "--list0)",
       {}},
      {"--list0",
       f.good[0] + '\0' + oddName + '\0' + f.good[1],
       "",
       0,
       "",
       {"good0.bmp", "good1.bmp", oddBase}},
      {"--list0",
       f.good[0] + '\0' + '\0' + f.good[1] + '\0',
       "",
       1,
       "name 2 is empty",
       {"good0.bmp"}},
      // A line longer than any path stops the reading without holding it all in memory; the
      // names before it are done.
      {"--list",
       f.good[0] + "\n" + longName + "\n" + f.good[1] + "\n",
       "",
       1,
       "line 2 is longer than a path can be (4095 bytes)",
       {"good0.bmp"}},
      {"--list", "", f.in, 1, directoryComplaint, {}},
      // As find writes it when nothing matches: nothing to do is no mistake.
      {"--list0", "", "", 0, "", {}},
      {"--list", "\n\r\n", "", 0, "", {}},
      {"--list",
       crAtTheLimit + "\n",
       "",
       1,
       "line 1 is longer than a path can be (4095 bytes)",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.complaint);
    // Each case starts without an output directory; a case that writes nothing may never create
    // it.
    std::filesystem::remove_all(f.out);
    std::string list = c.path;
    if (list.empty()) {
      list = f.dir.File("list");
      WriteFileBytes(list, c.list);
    }
    // The list comes before the threshold; the complaints are prefixed with the list's path
    // exactly as given here.
    const CliRun run = RunCli({"--out-dir", f.out, "-j", "2", c.option, list, "9"});
    EXPECT_EQ(run.status, c.status);
    // An empty complaint means standard error is entirely empty, and the failing cases expect the
    // list complaint alone, with no "N of M failed" line.
    EXPECT_EQ(run.err, c.complaint.empty() ? "" : "pallisk: " + list + ": " + c.complaint + "\n");
    std::vector<std::string> written;
    if (std::filesystem::exists(f.out)) {
      for (const auto& entry : std::filesystem::directory_iterator(f.out)) {
        written.push_back(entry.path().filename().string());
      }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
  }
}

TEST(Batch, WorkStartsWhileTheListIsStillBeingWritten) {
  BatchFixture f(3);
  std::filesystem::create_directory(f.out);
  // Mode 777, so the user "nobody" can create results here in the limited pass.
  std::filesystem::permissions(f.out, std::filesystem::perms::all);
  // With no thread besides the main one (one process for the user), the main thread works too.
  const std::optional<uid_t> nobody = Nobody();
  // nullopt is the pass without a limit. The pass with limit 1 is added only when running as root,
  // when "nobody" exists and can reach the program, and when neither the emulator nor ASan is in
  // use.
  std::vector<std::optional<rlim_t>> processLimits = {std::nullopt};
#if !defined(KORVEL_CLI_EMULATED) && !defined(__SANITIZE_ADDRESS__)
  if (nobody && WhyUserCannotRunTheCommand(*nobody).empty()) processLimits.push_back(1);
#endif
  for (const std::optional<rlim_t>& limit : processLimits) {
    SCOPED_TRACE(limit ? "no worker thread" : "workers");
    CliOptions options;
    // Standard input is a pipe the test keeps open, so the command cannot reach the end of the
    // list early.
    options.inputPipe = true;
    if (limit) {
      options.user = nobody;
      options.processLimit = limit;
    }
    CliProcess process({"--out-dir", f.out, "--list", "-", "3"}, options);
    process.Input(f.good[0] + "\n");
    // The list stays open: the first target must appear all the same.
    const std::string first = f.out + "/good0.bmp";
    // Polls for up to 2000 times 10 ms, about 20 seconds, for the first result to appear.
    for (int waited = 0; waited < 2000 && !FileExists(first); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(FileExists(first)) << "have no work done before the list ends";
    process.Input(f.good[1] + "\n");
    // Wait closes the pipe, which ends the list and lets the command finish.
    const CliRun run = process.Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFileBytes(first) == f.want["good0.bmp"]);
    EXPECT_TRUE(ReadFileBytes(f.out + "/good1.bmp") == f.want["good1.bmp"]);
    // Removed so that the next pass has to write both results again before they can be seen.
    std::filesystem::remove(first);
    std::filesystem::remove(f.out + "/good1.bmp");
  }
}

TEST(Batch, GoesOnWithTheThreadsTheSystemAllows) {
  const std::optional<uid_t> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "needs root to run the command as another user with few processes";
  if (const std::string why = WhyUserCannotRunTheCommand(*nobody); !why.empty())
    GTEST_SKIP() << why;
#ifdef KORVEL_CLI_EMULATED
  GTEST_SKIP() << "the emulator needs threads of its own under the command's process limit";
#endif
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "LeakSanitizer needs a thread of its own under the command's process limit";
#endif
  BatchFixture f(30);
  std::filesystem::create_directory(f.out);
  std::filesystem::permissions(f.out, std::filesystem::perms::all);
  std::vector<std::string> sources;
  // Five copies of the eight pictures make 40 sources, named like "c3-good5.bmp".
  for (int copy = 0; copy < 5; ++copy) {
    for (std::size_t i = 0; i < f.good.size(); ++i) {
      const std::string name = "c" + std::to_string(copy) + "-good" + std::to_string(i) + ".bmp";
      WriteFileBytes(f.in + "/" + name, ReadFileBytes(f.good[i]));
      sources.push_back(f.in + "/" + name);
    }
  }
  // The limit counts every process and thread of the user: 1 allows no thread besides the
  // main one, 3 a few.
  for (const rlim_t limit : {rlim_t{1}, rlim_t{3}}) {
    SCOPED_TRACE("at most " + std::to_string(limit) + " processes and threads");
    CliOptions options;
    options.user = nobody;
    options.processLimit = limit;
    // 16 jobs asks for far more threads than either limit permits.
    std::vector<std::string> args = {"--out-dir", f.out, "-j", "16", "30"};
    args.insert(args.end(), sources.begin(), sources.end());
    const CliRun run = RunCli(args, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.out)) {
      const std::string name = entry.path().filename().string();
      ++written;
      // Cuts the "cN-" prefix, so that "c3-good5.bmp" is checked against want["good5.bmp"].
      EXPECT_TRUE(ReadFileBytes(entry.path().string()) == f.want[name.substr(name.find('-') + 1)])
          << name;
    }
    // Must equal 40: a missing result lowers the count, and a leftover temporary file raises it.
    EXPECT_EQ(written, sources.size()) << "have files missing or temporary files left";
    std::filesystem::remove_all(f.out);
    // Recreated with the same mode, so the next limit's run can write here as "nobody".
    std::filesystem::create_directory(f.out);
    std::filesystem::permissions(f.out, std::filesystem::perms::all);
  }
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

TEST(Batch, AFileOverTheSizeLimitFailsAloneAndTheRunGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit";
#else
  BatchFixture f(30);
  const std::string big = f.in + "/big.bmp";
  WriteFileBytes(big, NoiseBmp(24, 200, 200));  // 120 054 bytes
  CliOptions limited;
  // RLIMIT_FSIZE of 4096 bytes lets each small result through but stops big.bmp's 120 054 bytes.
  limited.fileSizeLimit = 4096;  // the fixture's pictures are far smaller
  std::vector<std::string> args = {"--out-dir", f.out, "-j", "2", "30", big};
  args.insert(args.end(), f.good.begin(), f.good.end());
  const CliRun run = RunCli(args, limited);
  EXPECT_EQ(run.status, 1);
  // The fixture restores SIGXFSZ to its default, which ends a process, so this message and status
  // 1 show the command handles or ignores that signal. The complaint names the target, and 8 + 1
  // gives "1 of 9".
  EXPECT_EQ(run.err,
            "pallisk: " + f.out +
                "/big.bmp: target not writable: the write failed (File too large)\npallisk: 1 of " +
                std::to_string(f.good.size() + 1) + " files failed\n");
  for (const auto& [name, bytes] : f.want) {
    EXPECT_TRUE(ReadFileBytes(f.out + "/" + name) == bytes) << name;
  }
  EXPECT_FALSE(FileExists(f.out + "/big.bmp"));
  // No file with ".pallisk-" in its name is left in the output directory after the failed write.
  for (const auto& entry : std::filesystem::directory_iterator(f.out)) {
    EXPECT_EQ(entry.path().filename().string().find(".pallisk-"), std::string::npos);
  }
#endif
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

TEST(Batch, ALinkThatStartsToLeadSomewhereTakesNoOtherFilesResult) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links on Windows need a privilege";
#else
  const Layout layout(
      {{"in/scan-42.bmp", 1, ""}, {"in/latest.bmp", 2, ""}, {"out/latest.bmp", 0, "scan-42.bmp"}});
  CliOptions options;
  options.workingDirectory = layout.dir.path();
  const CliRun run =
      RunCli({"--out-dir", "out", "-j", "1", "30", "in/scan-42.bmp", "in/latest.bmp"}, options);
  EXPECT_EQ(run.status, 1);
  // The link leads nowhere when latest.bmp is planned, or to scan-42.bmp's result if the worker
  // has written it by then: refused either way.
  const std::string dangling =
      "pallisk: out/latest.bmp: is a dangling symbolic link: nothing written\n";
  const std::string written =
      "pallisk: in/latest.bmp: skipped: out/latest.bmp is already written from in/scan-42.bmp\n";
  EXPECT_TRUE(run.err == dangling + "pallisk: 1 of 2 files failed\n" ||
              run.err == written + "pallisk: 1 of 2 files failed\n")
      << "have " << run.err;
  // scan-42's target holds scan-42's own result, not latest's written through the link.
  EXPECT_TRUE(ReadFileBytes(layout.dir.File("out/scan-42.bmp")) ==
              layout.Whitened("in/scan-42.bmp", 30))
      << "have another source's result in out/scan-42.bmp";
  // The link itself is left in place, not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(layout.dir.File("out/latest.bmp")));
#endif
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

TEST(Batch, AMillionNamesWouldTakeAtMost32MiB) {
#ifdef _WIN32
  GTEST_SKIP() << "the test reads the child's peak memory through wait4";
#else
  // kSanitized also covers the emulator, as defined in the fixture.
  if (kSanitized) GTEST_SKIP() << "sanitizers and emulators add memory of their own";
  const TempDir dir;
  const auto run = [&](int names) {
    std::string list;
    // Every number has seven digits, so all names have the same length: 14 bytes plus the newline.
    for (int i = 0; i < names; ++i) list += "in/" + std::to_string(1000000 + i) + ".bmp\n";
    WriteFileBytes(dir.File("list"), list);
    CliOptions options;
    options.workingDirectory = dir.path();
    // No source exists: each name is planned, fails at once and says so.
    const CliRun result = RunCli({"--out-dir", "out", "-j", "2", "--list", "list", "30"}, options);
    EXPECT_EQ(result.status, 1);
    // No `in` directory exists, so each name fails: one line per name, plus the summary line.
    EXPECT_EQ(Lines(result.err).size(), std::size_t(names) + 1);
    return result.maxResidentKiB;
  };
  // A fifth of a million keeps the run short; the bound scales with the names.
  constexpr int kNames = 200000;
  // A run with a single name is the baseline, so the command's fixed memory cancels out in the
  // difference.
  const long one = run(1);
  const long many = run(kNames);
  ASSERT_GT(one, 0);
  // 32 MiB is 32768 KiB per million names; scaled by 1000000 / 200000 = 5, this allows 6553 KiB
  // for 200 000 names.
  EXPECT_LE(many - one, 32 * 1024 / (1000000 / kNames))
      << "have " << many << " KiB for " << kNames << " names, " << one << " KiB for one";
#endif
}

}  // namespace
}  // namespace korvel::test
