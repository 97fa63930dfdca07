// What the command needs from the operating system beside atomic writes and file identity:
// terminal detection, directory creation and the standard streams. POSIX in system_posix.cpp;
// another system supplies its own file beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/report.hpp"
#include "platform/atomic_replace.hpp"
#include "platform/file_identity.hpp"

namespace korvel::cli {

// Which file a path names after following links: equal identities are one file, whatever the
// names (hard links, symbolic links, "a/../b").
using platform::FileIdentity;

// The longest path the system opens, in bytes without the terminating NUL (PATH_MAX - 1).
inline constexpr std::size_t kMaxPathBytes = 4095;

using platform::BaseNameOf;
using platform::DirectoryOf;
// `name` inside `directory`: "directory/name", but for a Windows \\?\ folder, where only a
// backslash separates ("\\?\C:\out\name").
std::string JoinPath(const std::string& directory, const std::string& name);

// The arguments after the program's name, as the narrow strings the toolkit's file functions
// take. On Windows they are read as UTF-16 from the process's command line (argv holds them
// lossily converted already) and converted to the ANSI code page, which pallisk.exe's manifest
// makes UTF-8 from Windows 10 version 1903 on, so that any file name works there while the
// library's narrow paths stay ANSI paths. On older Windows an argument the ANSI code page cannot
// hold gives nullopt, and `problem` says which.
std::optional<std::vector<std::string>> CommandArguments(int argc, char** argv,
                                                         std::string& problem);

// A source argument as the files it names. On Windows, where the shells leave it to the program,
// "*" and "?" in its last part match the names of files in its folder (not folders, any case),
// in order; a pattern that matches nothing stays as it is, and so fails as a name. Elsewhere the
// shell has expanded it already and it names itself.
std::vector<std::string> ExpandWildcards(const std::string& source);

#ifdef _WIN32
// One argument of the command line in the ANSI code page, or nothing with `problem` set: a lone
// surrogate is no character and would become U+FFFD, naming another file; a character the code
// page cannot hold (before Windows 10 1903) would become "?".
std::optional<std::string> ArgumentFromWide(const std::wstring& wide, std::string& problem);
#endif

// Empty when the path names no file (or it cannot be reached).
inline std::optional<FileIdentity> IdentityOf(const std::string& path) {
  return platform::IdentityOf(path.c_str());
}

// Where a path leads after every symbolic link, as an absolute path; nothing when it leads
// nowhere, and nothing on Windows, where the command does not follow links itself.
std::optional<std::string> ResolvedPath(const std::string& path);

// True when `path` is a symbolic link that leads to no file (false on Windows).
bool IsDanglingLink(const std::string& path);

bool IsTerminal(std::FILE* stream);

// Creates `directory` and its missing parents; an existing directory is fine.
FileResult CreateDirectories(const std::string& directory);

// A closed standard descriptor would be handed to the next file opened, and output meant for
// standard output would land in a target. Call first: it fills a closed 0, 1 or 2 with a
// descriptor on which every read or write fails, so the loss is reported instead.
void GuardStandardStreams();

// Flushes and closes standard output; answers the problem when anything written to it was lost.
std::optional<std::string> CloseStandardOutput();

}  // namespace korvel::cli
