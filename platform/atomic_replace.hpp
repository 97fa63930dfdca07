// Writing a target so that a reader sees either the old file or the complete new one, and so
// that an interrupted run leaves no temporary file. Shared by the command and the module; it
// knows nothing of how either reports a failure.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace korvel::platform {

// What a writer answers: nothing when the file is complete, else why not, as a phrase for a
// message ("No space left on device").
using WriteFailure = std::optional<std::string>;

// What fills a target: it writes the whole file into the open stream it is given, and answers
// whether that failed. The stream is the caller's, who flushes and closes it.
using Writer = std::function<WriteFailure(std::FILE* file)>;

// Why a replacement did not happen.
enum class ReplaceProblem {
  kNone,
  kDanglingLink,         // the target is a symbolic link that leads nowhere
  kLinkLoop,             // the target is a loop of symbolic links
  kLinkNotFollowed,      // the link could not be resolved (`error`)
  kPlantedLink,          // a link in the sticky, world-writable `folder` that another user owns
  kDirectory,            // the target is a directory
  kNotWritable,          // the user could not open the target for writing (`reason`)
  kTemporaryNotCreated,  // no file can be created in `folder` (`error`)
  kWriteFailed,          // the writer or the close failed (`reason`)
  kStickyFolder,         // another user's file in the sticky `folder`
  kRenameFailed,         // the temporary file could not be renamed onto the target (`error`)
  kInterrupted,          // the process is ending: nothing was written
};

struct ReplaceResult {
  ReplaceProblem problem = ReplaceProblem::kNone;
  // errno on POSIX, the GetLastError code on Windows; 0 when the failure has none.
  int error = 0;
  // The failure as a phrase: the writer's own, or the system's text for `error`.
  std::string reason;
  // The folder concerned, for kTemporaryNotCreated, kStickyFolder and kPlantedLink.
  std::string folder;

  bool ok() const { return problem == ReplaceProblem::kNone; }
};

// Runs `write` on a target through a stream opened on it. A regular target (or none yet) is
// written to a fresh temporary file in the same directory and renamed over the target; on any
// failure, the close's included, the temporary file is removed and the target is untouched. The
// writer never opens the temporary file by its name, so that a name a signal has removed is
// never created again.
// A replaced target keeps its permissions, and its owner, group and extended attributes (the
// ACL among them) wherever the process may set them; a target the user could not open for
// writing is not replaced. A symbolic link stays a link and the file it names is replaced; a
// dangling link or a loop is refused, and so is a link that another user planted in a sticky,
// world-writable folder (the kernel's protected_symlinks rule, whatever the setting). A target
// that exists but is not a regular file (a device such as /dev/null, a pipe, /dev/stdout) is
// written in place, since renaming over it would replace the device.
ReplaceResult ReplaceAtomically(const std::string& target, const Writer& write);

// Runs `write` on an open stream, then closes it: a close that fails (buffered bytes that do not
// fit on the disk) fails the write.
WriteFailure WriteAndClose(std::FILE* file, const Writer& write);

#ifndef _WIN32
// Runs `use` on the path of a fresh, empty hidden file in `directory`, named as every temporary
// file is, then removes it; the signal handlers remove it too when a signal ends the process
// first. False, without running `use`, when the file cannot be created.
bool WithScratchFile(const std::string& directory,
                     const std::function<void(const std::string& path)>& use);
#endif

// For a program, never a library: installs handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGALRM, SIGUSR1 and SIGUSR2 (on Windows, the console's events) that remove the temporary
// files being written and then end the process by the same signal. A signal that was ignored when
// the program started stays ignored. SIGXFSZ is ignored, so that a write past the file size limit
// fails (EFBIG) and is cleaned up like any failed write.
void RemoveTemporariesOnSignals();

// How many temporary files can be in flight at once: one per thread.
inline constexpr int kMaxTemporaries = 1100;

// The last part of a path, after its last separator ("" for "dir/"), and the part before it
// ("." when there is none). On Windows "\\" and a drive's colon separate too, and a root keeps
// its separator ("C:\\").
std::string BaseNameOf(const std::string& path);
std::string DirectoryOf(const std::string& path);

}  // namespace korvel::platform
