// How the command tells the user that something failed: one line, "pallisk: FILE: reason".
#pragma once

#include <optional>
#include <string>

namespace korvel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

struct FileError {
  std::string file;
  std::string reason;
};

// An empty result means the file was processed.
using FileResult = std::optional<FileError>;

// A name as it can be shown on a terminal: unchanged unless it holds control characters (escape
// sequences, carriage returns), which are quoted as ls does: 'a'$'\n''b'.
std::string Quoted(const std::string& name);

// A word of the command line in single quotes, or quoted as Quoted does when it holds control
// characters.
std::string QuotedWord(const std::string& word);

// The file is quoted; names inside a reason are quoted where the reason is made.
std::string FormatError(const FileError& error);
void PrintError(const FileError& error);
// For mistakes on the command line; adds a pointer to --help.
void PrintUsageError(const std::string& message);

}  // namespace korvel::cli
