// Shared by tests/cli/*_test.cpp: runs the pallisk binary as a child process and builds small
// BMP files at every depth. Header-only so the test glob needs no extra source.
#pragma once

#ifdef _WIN32
#include "support/windows_process.hpp"
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "korvel/bmp/headers.hpp"
#include "support/bmp_builder.hpp"
#include "support/pallisk_library.hpp"
#include "support/temp_dir.hpp"

namespace korvel::test {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVEL_TEST_SANITIZED 1
#endif
#endif
// Under an emulator (KORVEL_CLI_EMULATED) an address-space limit binds the emulator, not the
// command, so it fails as it does under the sanitizers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(KORVEL_TEST_SANITIZED) || defined(KORVEL_CLI_EMULATED)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

#ifdef _WIN32
// Windows has no resource limits, no users to switch to and no pseudo-terminals: the options
// that ask for them make no run there, and the tests that set them skip on Windows.
using rlim_t = std::uint64_t;
using uid_t = std::uint32_t;
inline constexpr bool kHasResourceLimits = false;
#else
inline constexpr bool kHasResourceLimits = true;
#endif

struct CliRun {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  long maxResidentKiB = -1;  // the most memory the run held at once (-1: not known)
};

struct CliOptions {
  std::string workingDirectory;         // empty: the test's own
  std::optional<rlim_t> fileSizeLimit;  // bytes; a write past it raises SIGXFSZ (default: end)
  std::optional<rlim_t> processLimit;   // RLIMIT_NPROC: processes and threads of the user
  std::optional<rlim_t> memoryLimit;    // RLIMIT_AS, bytes of address space
  std::optional<uid_t> user;            // run as this user and its group (the test must be root)
  std::string input;                    // standard input
  bool inputPipe = false;               // standard input from CliProcess::Input instead
  std::string outputFile;               // standard output into this file instead of captured
  bool closeOutput = false;             // standard output closed
  bool errorToTerminal = false;         // standard error on a pseudo-terminal
};

#ifdef _WIN32
// `pallisk args...` as a child process, to be waited for.
class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const CliOptions& options = {})
      : supported_(!options.fileSizeLimit && !options.processLimit && !options.memoryLimit &&
                   !options.user && !options.errorToTerminal),
        process_(supported_ ? KORVEL_CLI : "", args, options.workingDirectory, Streams(options)) {}

  void Input(const std::string& bytes) { process_.Input(bytes); }
  void CloseInput() { process_.CloseInput(); }

  CliRun Wait() {
    CliRun run;
    run.status = process_.Wait();
    run.out = ReadFileBytes(capture_.File("out"));
    run.err = supported_ ? ReadFileBytes(capture_.File("err")) : "option not available on Windows";
    if (supported_ && run.status == -1) {
      run.err +=
          "could not start pallisk (Windows error " + std::to_string(process_.StartError()) + ")";
    }
    return run;
  }

 private:
  WindowsProcess::Streams Streams(const CliOptions& options) const {
    WriteFileBytes(capture_.File("in"), options.input);
    const std::string out = options.outputFile.empty() ? capture_.File("out") : options.outputFile;
    return {options.inputPipe ? "" : capture_.File("in"), options.closeOutput ? "" : out,
            capture_.File("err")};
  }

  const TempDir capture_;
  const bool supported_;
  WindowsProcess process_;
};
#else
// `pallisk args...` as a child process, to be waited for (or signalled first).
class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const CliOptions& options = {}) {
    outPath_ = capture_.File("out");
    errPath_ = capture_.File("err");
    const std::string inPath = capture_.File("in");
    WriteFileBytes(inPath, options.input);
    std::vector<std::string> words{KORVEL_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The terminal's output is read after the child ends: fine for the few lines a run prints,
    // far below the terminal's buffer.
    std::string terminalName;
    if (options.errorToTerminal) {
      terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) return;
      terminalName = ptsname(terminal_);
    }
    int pipeEnds[2] = {-1, -1};
    if (options.inputPipe && pipe(pipeEnds) != 0) return;
    const std::string outPath = options.outputFile.empty() ? outPath_ : options.outputFile;
    gid_t group = 0;
    if (options.user) {
      const passwd* entry = getpwuid(*options.user);
      group = entry != nullptr ? entry->pw_gid : gid_t(*options.user);
    }
    child_ = fork();
    if (child_ == 0) {
      const int in = options.inputPipe ? pipeEnds[0] : open(inPath.c_str(), O_RDONLY);
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = terminal_ >= 0 ? open(terminalName.c_str(), O_WRONLY | O_NOCTTY)
                                     : open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(125);
      }
      if (options.inputPipe) close(pipeEnds[1]);
      if (options.closeOutput) close(1);
      if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        _exit(125);
      }
      // The test runner's dispositions must not decide what a signal test sees: the command
      // itself must handle or ignore what it needs to. No core file from SIGQUIT.
      for (const int signalNumber :
           {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ}) {
        std::signal(signalNumber, SIG_DFL);
      }
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (options.fileSizeLimit) {
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      }
      if (options.memoryLimit) {
        const rlimit limit{*options.memoryLimit, *options.memoryLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
      }
      if (options.processLimit) {
        const rlimit limit{*options.processLimit, *options.processLimit};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(125);
      }
      if (options.user &&
          (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(*options.user) != 0)) {
        _exit(125);
      }
      execv(argv[0], argv.data());
      _exit(126);
    }
    if (options.inputPipe) {
      close(pipeEnds[0]);
      input_ = pipeEnds[1];
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;
  ~CliProcess() {
    if (child_ > 0 && !waited_) Wait();
  }

  pid_t Pid() const { return child_; }
  // Writes to the child's standard input (with inputPipe).
  void Input(const std::string& bytes) {
    if (input_ >= 0 && write(input_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
      CloseInput();
    }
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  CliRun Wait() {
    CloseInput();
    waited_ = true;
    CliRun run;
    int status = 0;
    rusage usage{};
    if (child_ > 0 && wait4(child_, &status, 0, &usage) == child_) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.maxResidentKiB = usage.ru_maxrss;
    }
    run.out = ReadFileBytes(outPath_);
    if (terminal_ < 0) {
      run.err = ReadFileBytes(errPath_);
      return run;
    }
    // Every writer has gone, so a read answers what is buffered and then fails (EIO).
    fcntl(terminal_, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(terminal_, buffer, sizeof buffer)) > 0;) {
      run.err.append(buffer, std::size_t(n));
    }
    close(terminal_);
    return run;
  }

 private:
  const TempDir capture_;
  std::string outPath_;
  std::string errPath_;
  int terminal_ = -1;
  int input_ = -1;
  pid_t child_ = -1;
  bool waited_ = false;
};

#endif

// Runs `pallisk args...` to its end.
inline CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options = {}) {
  return CliProcess(args, options).Wait();
}

// The user "nobody" for tests of permissions, or nothing when the test cannot switch users
// (it is not root).
inline std::optional<uid_t> Nobody() {
#ifdef _WIN32
  return std::nullopt;
#else
  if (geteuid() != 0) return std::nullopt;
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr) return std::nullopt;
  return entry->pw_uid;
#endif
}

// Why `user` cannot start the command, or "" when it can: every folder on the way to the
// program must let that user pass (a build under a home folder of mode 0700 does not), and the
// program must be executable by it. Checked by the permission bits, as the kernel would for a
// user who is neither root nor in the folders' groups.
inline std::string WhyUserCannotRunTheCommand(uid_t user) {
#ifdef _WIN32
  (void)user;
  return "";
#else
  const passwd* entry = getpwuid(user);
  const gid_t group = entry != nullptr ? entry->pw_gid : gid_t(user);
  std::string path = KORVEL_CLI;
  for (;;) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return path + " cannot be examined";
    const mode_t bit = info.st_uid == user ? S_IXUSR : info.st_gid == group ? S_IXGRP : S_IXOTH;
    if ((info.st_mode & bit) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
      return "the user " + std::to_string(user) + " cannot reach " + path + " (mode " + mode +
             "), on the way to the command";
    }
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    path.resize(slash);
  }
  return "";
#endif
}

// A valid bottom-up BMP of the given depth, filled with seeded noise: at 1, 4 and 8 bits a
// random palette and random indices, otherwise random pixel bytes (16 bits in 5-5-5).
inline std::string NoiseBmp(std::uint16_t bitDepth, std::int32_t width, std::int32_t height,
                            unsigned seed = 1) {
  std::mt19937 random(seed);
  const auto byte = [&random] { return static_cast<std::uint8_t>(random() & 0xFF); };
  BmpBuilder bmp;
  bmp.biBitCount = bitDepth;
  bmp.biWidth = width;
  bmp.biHeight = height;
  if (bitDepth <= 8) {
    for (int i = 0; i < (1 << bitDepth); ++i) bmp.palette.push_back({byte(), byte(), byte(), 0});
  }
  // Mostly flat runs with some edges, so whitening has something both to keep and to remove.
  const std::int64_t rowLength = RowLength(bitDepth, width);
  std::string row;
  for (std::int32_t r = 0; r < height; ++r) {
    if (r == 0 || random() % 3 == 0) {
      row.clear();
      for (std::int64_t i = 0; i < rowLength; ++i) row += static_cast<char>(byte());
    }
    bmp.pixelData += row;
  }
  return bmp.Build();
}

// The shared library's own Pallisk, loaded from the build, on ASCII paths.
inline std::int32_t CallPallisk(const std::string& source, const std::string& target,
                                std::int32_t threshold) {
  static const PalliskFunction pallisk = LoadPallisk();
  if (pallisk == nullptr) return -1;
  return pallisk(Wide(source).c_str(), Wide(target).c_str(), threshold);
}

// Lines of a text, without their newlines.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace korvel::test
