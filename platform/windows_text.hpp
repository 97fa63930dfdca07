// Windows only: between narrow strings (the ANSI code page, UTF-8 in pallisk.exe)
// and the UTF-16 the system's W functions take, and the system's error codes as the reasons the
// command gives on Linux.
#pragma once

#include <windows.h>

#include <string>

namespace korvel::platform {

std::wstring WideFromNarrow(const std::string& narrow);
// *lossy (when given) tells whether a character had no form in the ANSI code page and became
// "?"; with UTF-8 as the ANSI code page that never happens.
std::string NarrowFromWide(const std::wstring& wide, bool* lossy = nullptr);

// The C library's text for the errno value that matches a GetLastError code ("No such file or
// directory", "Permission denied", ...), so that a reason reads as it does on Linux.
std::string ErrorText(DWORD error);

}  // namespace korvel::platform
