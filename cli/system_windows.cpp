// The command's system interface on Windows; paths are narrow in the ANSI code page (UTF-8 in
// pallisk.exe, see cli/pallisk.manifest) and reach the system through the W functions.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/report.hpp"
#include "cli/system.hpp"
#include "platform/windows_text.hpp"

namespace korvel::cli {

using platform::ErrorText;
using platform::NarrowFromWide;
using platform::WideFromNarrow;

std::optional<std::vector<std::string>> CommandArguments(int, char**, std::string& problem) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) {
    bool lossy = false;
    args.push_back(NarrowFromWide(wide.get()[i], &lossy));
    if (lossy) {
      problem = "argument " + QuotedWord(args.back()) + " has characters that code page " +
                std::to_string(GetACP()) + " cannot hold (Windows 10 1903 and later take any)";
      return std::nullopt;
    }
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

FileResult CreateDirectories(const std::string& directory) {
  const std::filesystem::path path(WideFromNarrow(directory));
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (std::filesystem::is_directory(path)) return std::nullopt;
  return FileError{directory, "output directory cannot be created" +
                                  (error ? " (" + error.message() + ")" : std::string())};
}

// Windows hands a new file no descriptor 0, 1 or 2 when they are closed, so nothing needs
// filling. The streams are made binary so that lines end in "\n" alone, as on Linux, and the
// output of inspect and of the messages is byte for byte the same.
void GuardStandardStreams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace korvel::cli
