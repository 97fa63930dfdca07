// Run: ctest --preset release -R InjectedFaults
// Failures of the system injected with strace. A read the system fails in the middle of a source
// (an I/O error) is a failure for the command, its rescale and Pallisk alike, never short data
// with white rows; and a write that fails never costs a source that is also the target.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

#ifndef _WIN32

struct ProgramRun {
  int status = -1;
  std::string err;
};

// Runs `words` with standard error captured; stdin and stdout are /dev/null.
ProgramRun RunProgram(std::vector<std::string> words, const TempDir& dir) {
  const std::string errPath = dir.File("stderr.txt");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || err < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0) {
      _exit(125);
    }
    execvp(argv[0], argv.data());
    _exit(126);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.err = ReadFileBytes(errPath);
  return run;
}

// The command line that fails the read number `when` of `path` with EIO.
std::vector<std::string> FailingRead(const std::string& path, int when) {
  return {"strace", "-f",        "-qq",
          "-o",     "/dev/null", "-P",
          path,     "-e",        "inject=read:error=EIO:when=" + std::to_string(when)};
}

bool CanInjectFaults(const TempDir& dir) {
  if (kSanitized) return false;  // emulated or sanitized runs trace more than the command
  WriteFileBytes(dir.File("probe"), "x");
  std::vector<std::string> words = FailingRead(dir.File("probe"), 1);
  for (const char* word : {"cat", "--"}) words.emplace_back(word);
  words.push_back(dir.File("probe"));
  return RunProgram(words, dir).status == 1;  // cat itself saw the injected error
}

TEST(InjectedFaults, AFailedReadMidwayIsAFailureThatLeavesTheTarget) {
  const TempDir dir;
  if (!CanInjectFaults(dir)) GTEST_SKIP() << "strace cannot inject read errors here";
  // 200 x 200 at 24 bits: the headers come in the first read, the rows in about seven more.
  const std::string picture = NoiseBmp(24, 200, 200, 7);
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("target.bmp");
  const std::string oldTarget = "an older target that must survive";
  const struct {
    const char* name;
    std::vector<std::string> command;  // after the program
    const std::string* written;        // the file that must keep its bytes
  } cases[] = {
      {"whiten", {source, target, "30"}, &target},
      {"whiten onto the source", {source, source, "30"}, &source},
      {"rescale", {"rescale", "p", "50", source, target}, &target},
  };
  for (const auto& c : cases) {
    for (const int when : {1, 2, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(when) + " fails");
      WriteFileBytes(source, picture);
      WriteFileBytes(target, oldTarget);
      const std::string before = ReadFileBytes(*c.written);
      std::vector<std::string> words = FailingRead(source, when);
      words.push_back(KORVEL_CLI);
      words.insert(words.end(), c.command.begin(), c.command.end());
      const ProgramRun run = RunProgram(words, dir);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "pallisk: " + source + ": cannot read the file (Input/output error)\n");
      EXPECT_TRUE(ReadFileBytes(*c.written) == before) << "the target was replaced";
    }
  }

  // inspect reads the headers only: their read failing is a failure too, not a short file.
  {
    WriteFileBytes(source, picture);
    std::vector<std::string> words = FailingRead(source, 1);
    for (const std::string& word : {std::string(KORVEL_CLI), std::string("inspect"), source}) {
      words.push_back(word);
    }
    const ProgramRun run = RunProgram(words, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pallisk: " + source + ": cannot read the file (Input/output error)\n");
  }

  // Pallisk answers 1, as for a source it cannot load, and writes nothing.
  for (const int when : {1, 2, 4}) {
    for (const bool targetExists : {false, true}) {
      SCOPED_TRACE("Pallisk, read " + std::to_string(when) + " fails, target " +
                   (targetExists ? "exists" : "absent"));
      WriteFileBytes(source, picture);
      std::remove(target.c_str());
      if (targetExists) WriteFileBytes(target, oldTarget);
      std::vector<std::string> words = FailingRead(source, when);
      for (const std::string& word :
           {std::string(KORVEL_CALL_PALLISK), source, target, std::string("30")}) {
        words.push_back(word);
      }
      EXPECT_EQ(RunProgram(words, dir).status, 1) << "have 999, want 1";
      if (targetExists) {
        EXPECT_EQ(ReadFileBytes(target), oldTarget);
      } else {
        EXPECT_FALSE(FileExists(target));
      }
      // The source, the probe, stderr.txt and the target when it existed: no temporary file.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()),
                targetExists ? 4 : 3);
    }
  }

  // The control: a read past the last one fails nothing.
  WriteFileBytes(source, picture);
  std::vector<std::string> words = FailingRead(source, 100);
  for (const std::string& word : {std::string(KORVEL_CLI), source, target, std::string("30")}) {
    words.push_back(word);
  }
  const ProgramRun run = RunProgram(words, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string fromLibrary = dir.File("library.bmp");
  ASSERT_EQ(CallPallisk(source, fromLibrary, 30), 999);
  EXPECT_TRUE(ReadFileBytes(target) == ReadFileBytes(fromLibrary));
}

// Pallisk onto its own source on a disk where every write fails: it answers 999, as for any
// target it cannot write, and the source keeps every byte (it was rewritten in place before, and
// lost).
TEST(InjectedFaults, PalliskOntoItsSourceKeepsItWhenTheWritesFail) {
  const TempDir dir;
  if (!CanInjectFaults(dir)) GTEST_SKIP() << "strace cannot inject write errors here";
  const std::string picture = NoiseBmp(24, 200, 200, 3);
  const std::string source = dir.File("source.bmp");
  const std::string link = dir.File("link.bmp");
  ASSERT_EQ(symlink(source.c_str(), link.c_str()), 0);
  for (const std::string& target : {source, link}) {
    SCOPED_TRACE("target " + target);
    WriteFileBytes(source, picture);
    std::vector<std::string> words = {"strace", "-f", "-qq", "-o", "/dev/null", "-e"};
    for (const std::string& word :
         {std::string("inject=write:error=ENOSPC"), std::string(KORVEL_CALL_PALLISK), source,
          target, std::string("30")}) {
      words.push_back(word);
    }
    EXPECT_EQ(RunProgram(words, dir).status, 0) << "have 1, want 999";
    EXPECT_TRUE(ReadFileBytes(source) == picture) << "the source was damaged";
  }
}

#endif

}  // namespace
}  // namespace korvel::test
