// Writing a target so that a reader sees either the old file or the complete new one, and so
// that an interrupted run leaves no temporary file.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "cli/report.hpp"

namespace korvel::cli {

// What a writer answers: nothing when the file is complete, else why not, as a phrase for the
// message ("No space left on device").
using WriteFailure = std::optional<std::string>;

// What fills a target: it writes the whole file into the open stream it is given, and answers
// whether that failed. The stream is the caller's, who flushes and closes it.
using Writer = std::function<WriteFailure(std::FILE* file)>;

// Runs `write` on a target through a stream opened on it. A regular target (or none yet) is
// written to a fresh temporary file in the same directory and renamed over the target; on any
// failure, the close's included, the temporary file is removed and the target is untouched. The
// writer never opens the temporary file by its name, so that a name a signal has removed is
// never created again.
// A replaced target keeps its permissions, and its owner and group wherever the process may set
// them; a target the user could not open for writing is not replaced. A symbolic link stays a
// link and the file it names is replaced; a dangling link or a loop is refused. A target that
// exists but is not a regular file (a device such as /dev/null, a pipe) is written in place,
// since renaming over it would replace the device.
FileResult WriteAtomically(const std::string& target, const Writer& write);

// Runs `write` on an open stream, then closes it: a close that fails (buffered bytes that do not
// fit on the disk) fails the write.
WriteFailure WriteAndClose(std::FILE* file, const Writer& write);

// Installs handlers for SIGINT, SIGTERM and SIGHUP (where the system has them) that remove the
// temporary files being written and then end the process by the same signal. A signal that was
// ignored when the command started stays ignored.
void RemoveTemporariesOnSignals();

// How many temporary files can be in flight at once: one per thread.
inline constexpr int kMaxTemporaries = 1100;

}  // namespace korvel::cli
