// What writing a target is on every system; the temporary files and their renaming are in
// atomic_file_posix.cpp and atomic_file_windows.cpp.
#include <cerrno>
#include <cstring>

#include "cli/atomic_file.hpp"

namespace korvel::cli {

WriteFailure WriteAndClose(std::FILE* file, const Writer& write) {
  WriteFailure failed = write(file);
  errno = 0;
  if (std::fclose(file) != 0 && !failed) {
    failed = errno != 0 ? std::strerror(errno) : "unknown error";
  }
  return failed;
}

}  // namespace korvel::cli
