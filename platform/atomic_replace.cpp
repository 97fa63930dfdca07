// What writing a target is on every system; the temporary files and their renaming are in
// atomic_replace_posix.cpp and atomic_replace_windows.cpp.
#include "platform/atomic_replace.hpp"

#include <cerrno>
#include <cstring>

namespace korvel::platform {

WriteFailure WriteAndClose(std::FILE* file, const Writer& write) {
  WriteFailure failed = write(file);
  errno = 0;
  if (std::fclose(file) != 0 && !failed) {
    failed = errno != 0 ? std::strerror(errno) : "unknown error";
  }
  return failed;
}

#ifdef _WIN32
// Separators are "/" and "\\"; a drive's colon ends a name too ("C:name").
std::string BaseNameOf(const std::string& path) {
  const std::string::size_type cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::string::size_type cut = path.find_last_of("/\\:");
  if (cut == std::string::npos) return ".";
  if (cut == 0 || (cut <= 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}
#else
std::string BaseNameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
#endif

}  // namespace korvel::platform
