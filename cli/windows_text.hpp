// Windows only: between the command's narrow strings (the ANSI code page, UTF-8 in pallisk.exe)
// and the UTF-16 the system's W functions take, and the system's error codes as the reasons the
// command gives on Linux.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace korvel::cli {

std::wstring WideFromNarrow(const std::string& narrow);
// *lossy (when given) tells whether a character had no form in the ANSI code page and became
// "?"; with UTF-8 as the ANSI code page that never happens.
std::string NarrowFromWide(const std::wstring& wide, bool* lossy = nullptr);

// One argument of the command line in the ANSI code page, or nothing with `problem` set: a lone
// surrogate is no character and would become U+FFFD, naming another file; a character the code
// page cannot hold (before Windows 10 1903) would become "?".
std::optional<std::string> ArgumentFromWide(const std::wstring& wide, std::string& problem);

// The C library's text for the errno value that matches a GetLastError code ("No such file or
// directory", "Permission denied", ...), so that a reason reads as it does on Linux.
std::string ErrorText(DWORD error);

}  // namespace korvel::cli
