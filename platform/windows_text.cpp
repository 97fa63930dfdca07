/*
 * Converts narrow strings in the ANSI code page to and from UTF-16, each with a size query and
 * then a fill, and turns GetLastError codes into the C library's errno text.
 */
#include "platform/windows_text.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

namespace korvel::platform {

std::wstring WideFromNarrow(const std::string& narrow) {
  // The length goes to the system as an int, so a longer string, like an empty one, gives an empty
  // result.
  if (narrow.empty() || narrow.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(narrow.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, narrow.data(), size, nullptr, 0);
  // A failed size query answers 0, which leaves an empty string that the second call does not
  // fill.
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.data(), size, wide.data(), length);
  return wide;
}

std::string NarrowFromWide(const std::wstring& wide, bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(wide.size());
  // UTF-8 takes no "used default" report, and needs none.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  // The used-default report is asked for only when the caller wants to know and the code page is
  // not UTF-8.
  BOOL* const report = utf8 || lossy == nullptr ? nullptr : &defaulted;
  const int length =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, report);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), size, narrow.data(), length, nullptr, report);
  if (lossy != nullptr) *lossy = defaulted != FALSE;
  return narrow;
}

std::string ErrorText(DWORD error) {
  int code = 0;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      code = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      code = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      code = ENOSPC;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      code = EEXIST;
      break;
    case ERROR_DIRECTORY:
      code = ENOTDIR;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      code = ENAMETOOLONG;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      code = ENOMEM;
      break;
    case ERROR_INVALID_NAME:
      code = EINVAL;
      break;
    default:
      // A code with no errno match reads as its number, such as "Windows error 1234".
      return "Windows error " + std::to_string(error);
  }
  return std::strerror(code);
}

}  // namespace korvel::platform
