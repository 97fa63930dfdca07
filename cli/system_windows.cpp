// The command's system interface on Windows; paths are narrow in the ANSI code page (UTF-8 in
// pallisk.exe, see cli/pallisk.manifest) and reach the system through the W functions.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/report.hpp"
#include "cli/system.hpp"
#include "platform/narrow_path.hpp"
#include "platform/windows_text.hpp"

namespace korvel::cli {

using platform::ErrorText;
using platform::NarrowFromWide;
using platform::WideFromNarrow;

std::string JoinPath(const std::string& directory, const std::string& name) {
  // Windows reads "/" as a separator everywhere but in a \\?\ path, which goes to the file
  // system as it stands; elsewhere "/" keeps names and messages as they are on Linux.
  if (directory.compare(0, 4, "\\\\?\\") != 0) return directory + "/" + name;
  const bool ended = directory.back() == '\\';
  return ended ? directory + name : directory + "\\" + name;
}

std::optional<std::string> ArgumentFromWide(const std::wstring& wide, std::string& problem) {
  bool lossy = false;
  std::string narrow = NarrowFromWide(wide, &lossy);
  if (platform::HasLoneSurrogate(wide.c_str())) {
    problem = "argument " + QuotedWord(narrow) + " holds a lone surrogate, which is no character";
    return std::nullopt;
  }
  if (lossy) {
    problem = "argument " + QuotedWord(narrow) + " has characters that code page " +
              std::to_string(GetACP()) + " cannot hold (Windows 10 1903 and later take any)";
    return std::nullopt;
  }
  return narrow;
}

std::optional<std::vector<std::string>> CommandArguments(int, char**, std::string& problem) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) {
    std::optional<std::string> arg = ArgumentFromWide(wide.get()[i], problem);
    if (!arg) return std::nullopt;
    args.push_back(std::move(*arg));
  }
  return args;
}

// A console that understands the escape sequences the progress line uses (Windows 10 and
// later, once asked); an older console gets no progress line rather than raw escapes.
bool IsTerminal(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::optional<std::string> ResolvedPath(const std::string&) {
  return std::nullopt;
}

bool IsDanglingLink(const std::string&) {
  return false;
}

FileResult CreateDirectories(const std::string& directory) {
  const std::filesystem::path path(WideFromNarrow(directory));
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (std::filesystem::is_directory(path)) return std::nullopt;
  return FileError{directory, "output directory cannot be created" +
                                  (error ? " (" + error.message() + ")" : std::string())};
}

namespace {

UINT gConsoleCodePage = 0;  // the console's own output code page, while it is UTF-8 for us

void RestoreConsoleCodePage() {
  if (gConsoleCodePage != 0) SetConsoleOutputCP(gConsoleCodePage);
}

bool IsConsole(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

// Windows hands a new file no descriptor 0, 1 or 2 when they are closed, so nothing needs
// filling. The streams are made binary so that lines end in "\n" alone, as on Linux, and the
// output of inspect and of the messages is byte for byte the same. Output is UTF-8: redirected,
// it stays those bytes; a console is told to read them as UTF-8 for as long as the command runs
// (its own code page, often 437 or 850, would show "Ωmega" as "╬⌐mega").
void GuardStandardStreams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  if ((IsConsole(stdout) || IsConsole(stderr)) && GetConsoleOutputCP() != CP_UTF8) {
    const UINT own = GetConsoleOutputCP();
    if (own != 0 && SetConsoleOutputCP(CP_UTF8)) {
      gConsoleCodePage = own;
      std::atexit(RestoreConsoleCodePage);
    }
  }
}

}  // namespace korvel::cli
