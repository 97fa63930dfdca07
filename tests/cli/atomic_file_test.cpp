// Targets are replaced whole or not at all: a failed write leaves an existing target, and a
// source that is also the target, exactly as they were, with no temporary file left behind.
// Run: ctest --preset release -R 'AtomicFile'
#include "cli/atomic_file.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

// Names of the entries directly inside `directory`, sorted so that a whole listing can be compared
// regardless of the order the directory yields them; a leftover temporary file shows up as an
// extra name.
std::vector<std::string> Listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// 200 x 200 at 24 bits is 120 054 bytes, far past the 4 KiB the failing runs may write.
constexpr rlim_t kWriteLimitBytes = 4096;

// The child's file size limit makes its write stop part-way through a result of over 100 000
// bytes. The run must fail with status 1 and a single line of error, the old target bytes must
// stay, and the folder must hold only the two files it started with.
TEST(AtomicFile, FailedWriteKeepsExistingTargetAndLeavesNoTemporary) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit to make a write fail part-way";
#else
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("target.bmp");
  WriteFileBytes(source, NoiseBmp(24, 200, 200));
  WriteFileBytes(target, "the previous target");
  CliOptions limited;
  limited.fileSizeLimit = kWriteLimitBytes;
  const CliRun run = RunCli({source, target, "30"}, limited);
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 returns 0 only when the message starts with this prefix, which leaves
  // any trailing reason open.
  EXPECT_EQ(run.err.rfind("pallisk: " + target + ": target not writable", 0), 0u)
      << "have " << run.err;
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_EQ(ReadFileBytes(target), "the previous target");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"source.bmp", "target.bmp"}));
#endif
}

// The same size limit applies here, but with source and target naming one file. The partial result
// must not touch the picture being read, and no temporary may be left beside it.
TEST(AtomicFile, SourceThatIsAlsoTheTargetSurvivesAFailedWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit to make a write fail part-way";
#else
  const TempDir dir;
  const std::string source = dir.File("picture.bmp");
  const std::string original = NoiseBmp(24, 200, 200);
  WriteFileBytes(source, original);
  CliOptions limited;
  limited.fileSizeLimit = kWriteLimitBytes;
  const CliRun run = RunCli({source, source, "30"}, limited);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(ReadFileBytes(source) == original) << "have a damaged source";
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"picture.bmp"});
#endif
}

// A copy is first handled through CallPallisk with itself as target, and the call must return 999.
// The command run over the original must then leave the same bytes, so writing over the source in
// place gives what the direct call gives.
TEST(AtomicFile, SourceThatIsAlsoTheTargetIsReplacedByTheResult) {
  const TempDir dir;
  const std::string source = dir.File("picture.bmp");
  const std::string copy = dir.File("copy.bmp");
  WriteFileBytes(source, NoiseBmp(8, 9, 9));
  WriteFileBytes(copy, ReadFileBytes(source));
  ASSERT_EQ(CallPallisk(copy, copy, 25), 999);
  const CliRun run = RunCli({source, source, "25"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFileBytes(source) == ReadFileBytes(copy))
      << "have bytes that differ from Pallisk's";
}

// A character device is written through rather than replaced. /dev/full refuses every write with
// "No space left on device", so that run fails with status 1, while /dev/null takes everything and
// succeeds. After both runs the path must still be a character device.
TEST(AtomicFile, DeviceTargetIsWrittenInPlaceAndKeptADevice) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full or /dev/null on Windows: NulDeviceIsWrittenInPlace stands for it";
#else
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  const struct {
    const char* device;
    int status;
  } cases[] = {{"/dev/full", 1}, {"/dev/null", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    struct stat info {};
    // A missing device skips the rest of the test, not just this case.
    if (stat(c.device, &info) != 0) GTEST_SKIP() << c.device << " is missing";
    const CliRun run = RunCli({source, c.device, "3"});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_EQ(run.err, std::string("pallisk: ") + c.device +
                             ": target not writable (No space left on device)\n");
    }
    // The mode is checked again after the run because renaming a file over the device path would
    // leave a regular file there.
    ASSERT_EQ(stat(c.device, &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.device << " was replaced by a file";
  }
#endif
}

// Three targets whose folder cannot take a temporary file: a folder that does not exist, a path
// through a regular file, and the temporary folder itself, which is reported as a directory
// without the "target not writable" wording. Each must fail with status 1 and exactly the one line
// shown.
TEST(AtomicFile, UnwritableDirectoriesAreReportedAndTheTargetKept) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  WriteFileBytes(dir.File("plain-file"), "x");
  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {dir.File("missing/t.bmp"), "target not writable: cannot create a file in " +
                                      dir.File("missing") + " (No such file or directory)"},
      {dir.File("plain-file/t.bmp"), "target not writable: cannot create a file in " +
                                         dir.File("plain-file") + " (Not a directory)"},
      {dir.path(), "is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const CliRun run = RunCli({source, c.target, "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pallisk: " + c.target + ": " + c.reason + "\n");
  }
}

TEST(AtomicFile, ReadOnlyDirectoryKeepsItsTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder's read-only attribute does not stop new files in it";
#else
  // root passes permission checks, so the directory's mode would not stop the run.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  const std::string locked = dir.File("locked");
  std::filesystem::create_directory(locked);
  const std::string target = locked + "/t.bmp";
  WriteFileBytes(target, "kept");
  // With only read and execute left, the owner may list and enter the folder but may not create
  // entries in it.
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const CliRun run = RunCli({source, target, "3"});
  // Write permission comes back straight after the run, before any check, so that the folder's
  // contents can be deleted again.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pallisk: " + target + ": target not writable: cannot create a file in " +
                         locked + " (Permission denied)\n");
  EXPECT_EQ(ReadFileBytes(target), "kept");
#endif
}

// An empty WriteFailure counts as success and gives a result with no value. The listing taken
// inside the writer must show exactly two names. The temporary, which starts with a dot and the
// target's name, sorts first because '.' comes before 't', and the target is still in place.
// Afterwards the target holds "new" and the temporary is gone.
TEST(AtomicFile, WriterFillsAHiddenFileBesideTheTarget) {
  const TempDir dir;
  const std::string target = dir.File("t.bmp");
  WriteFileBytes(target, "old");
  std::vector<std::string> whileWriting;
  const cli::FileResult result = cli::WriteAtomically(target, [&](std::FILE* file) {
    whileWriting = Listing(dir.path());
    std::fputs("new", file);
    return cli::WriteFailure{};
  });
  EXPECT_FALSE(result.has_value());
  ASSERT_EQ(whileWriting.size(), 2u);
  EXPECT_EQ(whileWriting[0].rfind(".t.bmp.pallisk-", 0), 0u) << whileWriting[0];
  EXPECT_EQ(whileWriting[1], "t.bmp");
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"t.bmp"});
}

// A WriteFailure that carries a reason makes the whole write fail. The result names the target and
// wraps the writer's reason as shown, the half-written bytes never reach the target, and no
// temporary remains.
TEST(AtomicFile, RefusingWriterLeavesTargetAndNoTemporary) {
  const TempDir dir;
  const std::string target = dir.File("t.bmp");
  WriteFileBytes(target, "old");
  const cli::FileResult result = cli::WriteAtomically(target, [](std::FILE* file) {
    std::fputs("half", file);
    return cli::WriteFailure{"the writer's own reason"};
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->file, target);
  EXPECT_EQ(result->reason, "target not writable: the write failed (the writer's own reason)");
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"t.bmp"});
}

// Writing through a symbolic link must replace what the link leads to, not the link itself. The
// link stays a link, real.bmp gets the new bytes, and real.bmp keeps its mode 0640.
TEST(AtomicFile, ReplacedTargetKeepsItsPermissionsAndSymbolicLink) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX mode, and symbolic links there need a privilege";
#else
  const TempDir dir;
  const std::string real = dir.File("real.bmp");
  const std::string link = dir.File("link.bmp");
  WriteFileBytes(real, "old");
  chmod(real.c_str(), 0640);
  std::filesystem::create_symlink("real.bmp", link);
  const cli::FileResult result = cli::WriteAtomically(link, [](std::FILE* file) {
    std::fputs("new", file);
    return cli::WriteFailure{};
  });
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "have the link replaced by a file";
  EXPECT_EQ(ReadFileBytes(real), "new");
  struct stat info {};
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

TEST(AtomicFile, ReplacedTargetKeepsItsOwnerAndGroup) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX owner and group";
#else
  // Without a user to hand the file to, the test is skipped.
  const std::optional<uid_t> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "only root may give a file to another user";
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("theirs.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  WriteFileBytes(target, "old");
  // The target goes to that user, with the same number as its group, and gets mode 0600. A
  // replacement created by the running user would otherwise differ in owner, group and mode, so
  // all three show whether they were carried over.
  ASSERT_EQ(chown(target.c_str(), *nobody, gid_t(*nobody)), 0);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const CliRun run = RunCli({source, target, "30"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, *nobody);
  EXPECT_EQ(info.st_gid, gid_t(*nobody));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // The content must have changed, so the kept owner and mode belong to a file that was really
  // replaced.
  EXPECT_NE(ReadFileBytes(target), "old");
#endif
}

// Run as "nobody" on files of root: what cp would refuse is refused, and why is said.
TEST(AtomicFile, AUserReplacesOnlyWhatTheyCouldWrite) {
#ifdef _WIN32
  GTEST_SKIP()
      << "the test runs the command as another POSIX user: ReadOnlyTargetIsKept stands for it";
#else
  // When WhyUserCannotRunTheCommand gives a non-empty reason, the test is skipped with that
  // reason.
  const std::optional<uid_t> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "needs root to run the command as another user";
  if (const std::string why = WhyUserCannotRunTheCommand(*nobody); !why.empty())
    GTEST_SKIP() << why;
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  // Case one: a folder anyone may write holds root's read-only file, and the run is refused with
  // Permission denied. Case two: a sticky folder holds root's file that anyone may write, which
  // the user may write but not replace there. Case three: the user's own file in a sticky folder,
  // which is replaced.
  const struct {
    const char* what;
    mode_t directoryMode;
    mode_t fileMode;
    bool ownedByUser;
    int status;
    std::string reason;  // after "pallisk: TARGET: "; "%s" stands for the directory
  } cases[] = {
      {"another's read-only file in a folder anyone may write", 0777, 0644, false, 1,
       "target not writable (Permission denied)"},
      {"another's writable file in a sticky folder", 01777, 0666, false, 1,
       "target not writable: it belongs to another user and %s is a sticky directory, where "
       "only the owner may replace it"},
      {"the user's own file in a sticky folder", 01777, 0644, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    const std::string target = folder + "/t.bmp";
    WriteFileBytes(target, "old");
    ASSERT_EQ(chmod(target.c_str(), c.fileMode), 0);
    if (c.ownedByUser) {
      ASSERT_EQ(chown(target.c_str(), *nobody, gid_t(-1)), 0);
    }
    // The folder's mode is set last, after the file inside has been created and given its mode and
    // owner.
    ASSERT_EQ(chmod(folder.c_str(), c.directoryMode), 0);
    CliOptions options;
    options.user = nobody;
    const CliRun run = RunCli({source, target, "30"}, options);
    EXPECT_EQ(run.status, c.status);
    std::string reason = c.reason;
    // The "%s" in the second reason becomes the folder's path, giving "... and <dir>/folder is a
    // sticky directory, ...".
    if (const auto at = reason.find("%s"); at != std::string::npos) reason.replace(at, 2, folder);
    EXPECT_EQ(run.err, reason.empty() ? "" : "pallisk: " + target + ": " + reason + "\n");
    // The target keeps "old" exactly when the run fails, and is replaced when the run succeeds.
    EXPECT_EQ(ReadFileBytes(target) == "old", c.status != 0);
    // Either way only t.bmp remains, so no temporary is left in a folder the user could write to.
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"t.bmp"});
    // The folder is removed so the next case builds a fresh one with its own modes.
    std::filesystem::remove_all(folder);
  }
#endif
}

// std::string(251, 'c') + ".bmp" is 255 bytes, and 'd' followed by 127 two-byte characters is also
// 255, so both sit at the limit. A temporary name for these targets cannot simply be the target's
// name plus a suffix, yet every run must succeed and replace the target.
TEST(AtomicFile, TheLongestNamesCanBeWritten) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  // NAME_MAX is 255 bytes; the temporary name adds about 21. "é" is two bytes, so that a cut
  // through the middle of a character would show.
  for (const std::string& base : {std::string(200, 'a'), std::string(240, 'b'),
                                  std::string(251, 'c') + ".bmp", std::string(1, 'd') + [] {
                                    // Builds 254 bytes from 127 copies of the two-byte character.
                                    std::string accents;
                                    for (int i = 0; i < 127; ++i) accents += "\xC3\xA9";
                                    return accents;
                                  }()}) {
    SCOPED_TRACE(base.size());
    const std::string target = dir.File(base);
    WriteFileBytes(target, "old");
    const CliRun run = RunCli({source, target, "30"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFileBytes(target), "old");
    // Every base starts with a letter that sorts before 's', so the sorted listing puts the base
    // first; a leftover temporary would add a third name.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{base, "source.bmp"}));
    // The target is removed so each name is tried in a folder that holds only the source.
    std::filesystem::remove(target);
  }
}

// Two links that lead to each other and one that leads to a missing path. Each must be refused
// with its own reason and must stay a link, and the final listing shows that nothing was created
// beside them.
TEST(AtomicFile, LinkThatLeadsNowhereIsRefusedAndKept) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links on Windows need a privilege";
#else
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  std::filesystem::create_symlink("loop-b", dir.File("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.File("loop-b"));
  std::filesystem::create_symlink("missing/nothing.bmp", dir.File("dangling"));
  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {dir.File("dangling"), "is a dangling symbolic link: nothing written"},
      {dir.File("loop-a"), "is a loop of symbolic links: nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const CliRun run = RunCli({source, c.target, "30"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pallisk: " + c.target + ": " + c.reason + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(c.target)) << "have the link replaced";
  }
  EXPECT_EQ(Listing(dir.path()),
            (std::vector<std::string>{"dangling", "loop-a", "loop-b", "source.bmp"}));
#endif
}

#ifndef _WIN32
// Sends the signal as soon as a temporary file appears in `directory`, which the command then
// writes for a while (a picture of tens of megabytes).
// A named pipe standing in for a source: Feed gives it the headers and first rows, then it waits
// for more as long as it exists. A run reading it is surely still writing its target when the
// signal comes, however fast the whitening is. The pipe is open for reading and writing here,
// so this side never waits.
class StalledSource {
 public:
  // mkfifo fails when the path already exists, which leaves fd_ at -1 and Ready() false, so
  // callers remove the path first.
  StalledSource(const std::string& path, std::string bytes) : bytes_(std::move(bytes)) {
    if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  // Closing what may be the last write end lets a reader see the end of the pipe.
  ~StalledSource() {
    if (fd_ >= 0) close(fd_);
  }
  StalledSource(const StalledSource&) = delete;
  StalledSource& operator=(const StalledSource&) = delete;
  bool Ready() const { return fd_ >= 0; }
  // Headers and a few rows, within what a pipe holds before a write would wait.
  void Feed() const {
    // For the pictures of tens of megabytes used below, half the bytes far exceed 32768, so
    // exactly 32768 bytes are written; a short picture would send half of itself.
    const std::size_t first = std::min<std::size_t>(bytes_.size() / 2, 32768);
    EXPECT_EQ(write(fd_, bytes_.data(), first), ssize_t(first));
  }

 private:
  std::string bytes_;
  // Stays -1 when no pipe could be made or opened.
  int fd_ = -1;
};

// Sends the signal once a temporary file appears in `directory`; `start` lets the run go on once
// that is watched.
int SignalWhileWriting(CliProcess& process, const std::string& directory, int signalNumber,
                       const std::function<void()>& start) {
  // The watch is in place before `start` runs, so a temporary created as soon as the run is let go
  // cannot be missed.
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, directory.c_str(), IN_CREATE) < 0) return -1;
  start();
  // Aligned for inotify_event so that the events read into the buffer can be cast in place.
  alignas(inotify_event) char buffer[4096];
  bool seen = false;
  while (!seen) {
    pollfd wait{watch, POLLIN, 0};
    // A poll error, or 20 seconds without any event, ends the wait with no temporary seen.
    if (poll(&wait, 1, 20000) != 1) break;
    const ssize_t length = read(watch, buffer, sizeof buffer);
    // Events vary in length: each is the fixed header plus `len` bytes of name, so the next one
    // starts that far on. A failed read gives a negative length, and the loop does not run.
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Only creations whose name carries the temporary's marker count; other files made in the
      // folder are passed over.
      if (event->len > 0 && std::string(event->name).find(".pallisk-") != std::string::npos) {
        seen = true;
      }
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  // -1 tells the caller that no signal was sent.
  if (!seen) return -1;
  kill(process.Pid(), signalNumber);  // fails only when the run has already ended
  return 0;
}
#endif

// Each case starts the command on stalled pipes so that it is still writing when the signal
// arrives. The run must end with status 128 plus the signal number (SIGTERM, 15, gives 143), and
// no temporary may stay in the output folder.
TEST(AtomicFile, SignalsRemoveTheTemporaryFilesAndEndTheRunWithTheSignal) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no signals; Ctrl+C reaches only the programs of a console";
#else
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  // A picture of 3000 x 3000 at 24 bits runs to tens of megabytes, far more than Feed sends.
  const std::string picture = NoiseBmp(24, 3000, 3000);
  const std::string out = dir.File("out");
  std::filesystem::create_directory(out);
  const struct {
    const char* what;
    int signalNumber;
    std::vector<std::string> args;
  } cases[] = {
      {"single file, SIGTERM", SIGTERM, {source, out + "/t.bmp", "30"}},
      {"single file, SIGHUP", SIGHUP, {source, out + "/t.bmp", "30"}},
      {"batch, SIGINT", SIGINT, {"--out-dir", out, "-j", "2", "30", source, source + "2"}},
      {"single file, SIGQUIT", SIGQUIT, {source, out + "/t.bmp", "30"}},
      {"batch, SIGQUIT", SIGQUIT, {"--out-dir", out, "-j", "2", "30", source, source + "2"}},
      // As timeout --signal=ALRM or a script's kill -USR1 would send them.
      {"single file, SIGALRM", SIGALRM, {source, out + "/t.bmp", "30"}},
      {"single file, SIGUSR1", SIGUSR1, {source, out + "/t.bmp", "30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's pipes are still on disk, and mkfifo needs their paths to be free.
    std::filesystem::remove(source);
    std::filesystem::remove(source + "2");
    // Both pipes are made and fed in every case, though the single-file cases read only the first.
    const StalledSource first(source, picture), second(source + "2", picture);
    ASSERT_TRUE(first.Ready() && second.Ready());
    CliProcess process(c.args);
    // Passed as `start`, so the first rows reach the command only once the folder is watched.
    const auto feed = [&] {
      first.Feed();
      second.Feed();
    };
    const int signalled = SignalWhileWriting(process, out, c.signalNumber, feed);
    // A run left unsignalled would wait for the rest of its source for ever.
    if (signalled != 0) kill(process.Pid(), SIGKILL);
    ASSERT_EQ(signalled, 0) << "have no temporary file";
    const CliRun run = process.Wait();
    EXPECT_EQ(run.status, 128 + c.signalNumber) << run.err;
    for (const std::string& name : Listing(out)) {
      EXPECT_EQ(name.find(".pallisk-"), std::string::npos) << "have " << name << " left";
    }
  }
#endif
}

#ifdef _WIN32
// The device names NUL and nul, in either case, are written as devices: each run succeeds and
// leaves no file of that name, nor a temporary, in the folder.
TEST(AtomicFile, NulDeviceIsWrittenInPlace) {
  const TempDir dir;
  WriteFileBytes(dir.File("source.bmp"), NoiseBmp(24, 4, 4));
  CliOptions inDir;
  // Running inside the folder means that any file created under the device's name would show in
  // its listing.
  inDir.workingDirectory = dir.path();
  for (const char* device : {"NUL", "nul"}) {
    SCOPED_TRACE(device);
    const CliRun run = RunCli({"source.bmp", device, "3"}, inDir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"source.bmp"});
  }
}

// The read-only attribute must make the run fail with Permission denied, leaving the target's
// bytes unchanged and no temporary beside it.
TEST(AtomicFile, ReadOnlyTargetIsKept) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("t.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  WriteFileBytes(target, "old");
  // Sets the read-only attribute, as the command line's attrib +r does.
  std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const CliRun run = RunCli({source, target, "3"});
  // The attribute is given back straight after the run, because a read-only file cannot be deleted
  // on Windows.
  std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pallisk: " + target + ": target not writable (Permission denied)\n");
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"source.bmp", "t.bmp"}));
}
#endif

}  // namespace
}  // namespace korvel::test

#ifndef _WIN32
namespace korvel::test {
namespace {

// A POSIX ACL as the kernel stores it in system.posix_acl_access: version 2, then entries of
// tag, permissions and id, sorted by tag and id.
std::string AccessAcl(std::uint32_t otherUser) {
  // put appends `value` in `size` bytes, lowest byte first, so put(2, 4) gives 02 00 00 00. The
  // 4-byte header plus five entries of 8 bytes make 44 bytes.
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  put(2, 4);
  const struct {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
  } entries[] = {
      {0x01, 6, 0xFFFFFFFF},  // owner rw-
      {0x02, 6, otherUser},   // one more user rw-
      {0x04, 4, 0xFFFFFFFF},  // owning group r--
      {0x10, 6, 0xFFFFFFFF},  // mask rw-
      {0x20, 0, 0xFFFFFFFF},  // others ---
  };
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return bytes;
}

// getxattr fails on a missing attribute or on one longer than the 256-byte buffer, and both give
// an empty optional.
std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  if (length < 0) return std::nullopt;
  return std::string(value, std::size_t(length));
}

// A user attribute and an access ACL that grants one more user must survive the replacement byte
// for byte, and the mode must stay what it was.
TEST(AtomicFile, AReplacedTargetKeepsItsAclAndExtendedAttributes) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string target = dir.File("x.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  WriteFileBytes(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const std::string acl = AccessAcl(1000);
  // 9 is the length of "scanner 3" without a terminating zero.
  if (setxattr(target.c_str(), "user.origin", "scanner 3", 9, 0) != 0 ||
      setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder's file system takes no user attributes or ACL ("
                 << std::strerror(errno) << ")";
  }
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  const CliRun run = RunCli({source, target, "30"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFileBytes(target), "old");
  EXPECT_EQ(Attribute(target, "user.origin"), std::optional<std::string>("scanner 3"));
  EXPECT_EQ(Attribute(target, "system.posix_acl_access"), std::optional<std::string>(acl))
      << "have the ACL lost";
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  // The group bits show the ACL's mask: they must not widen to the owning group's own.
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
}

TEST(AtomicFile, PipesBehindLinksAreWrittenInPlace) {
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  WriteFileBytes(source, NoiseBmp(24, 4, 4));  // 102 bytes, far within a pipe's buffer
  const std::string whole = ReadFileBytes(source);
  // As >(...) hands one: a pipe that the command inherits, named through /dev/fd or /proc.
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(folder);
    int ends[2];
    // The write end is named by its number under each folder. The command must write the result
    // into that pipe rather than replace the name.
    ASSERT_EQ(pipe(ends), 0);
    const CliRun run = RunCli({source, folder + std::to_string(ends[1]), "0"});
    // The write end is closed before reading, because while this process holds it read would never
    // see the end of the pipe.
    close(ends[1]);
    std::string piped;
    char buffer[4096];
    // Reads until read returns 0 at the end of the pipe, or fails.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, n);
    close(ends[0]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(piped.size(), whole.size()) << "have the pipe get nothing";
  }
}

// Root runs the command on a link in a sticky, world-writable folder. A link owned by neither the
// caller nor the folder's owner must be refused, leaving the file it leads to untouched. A link
// owned by the caller or by the folder's owner is followed, and the command writes through it.
TEST(AtomicFile, LinksPlantedInAStickyFolderByAnotherUserAreNotFollowed) {
  const std::optional<uid_t> nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "needs root to give a link and a folder to another user";
  const TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string guarded = dir.File("guarded.bmp");  // stands for /etc/shadow
  WriteFileBytes(source, NoiseBmp(24, 4, 4));
  const struct {
    const char* what;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in root's sticky folder", 0, *nobody, false},
      {"the caller's own link", *nobody, 0, true},
      {"the folder owner's link", *nobody, *nobody, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = dir.File("tmp");
    // Each case starts from a fresh folder, since the owners of the folder and the link change
    // from case to case.
    std::filesystem::remove_all(shared);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // chmod follows mkdir because the umask may clear bits of 0777, and the sticky bit is wanted
    // too.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, gid_t(c.folderOwner)), 0);
    const std::string link = shared + "/out.bmp";
    ASSERT_EQ(symlink(guarded.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, gid_t(c.linkOwner)), 0);
    // The file is written after the link so that each case begins with the same bytes, whatever an
    // earlier case wrote through the link.
    WriteFileBytes(guarded, "secret");
    const CliRun run = RunCli({source, link, "30"});
    if (c.followed) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(ReadFileBytes(guarded), "secret");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "pallisk: " + link +
                             ": is a symbolic link that another user owns in the sticky, "
                             "world-writable folder " +
                             shared + ", which is not followed: nothing written\n");
      EXPECT_EQ(ReadFileBytes(guarded), "secret");
    }
    // Whether followed or not, the link itself stays in place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

}  // namespace
}  // namespace korvel::test
#endif
