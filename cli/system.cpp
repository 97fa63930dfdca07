// The parts of the command's system interface that standard C gives on every system.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/system.hpp"

namespace korvel::cli {

std::optional<std::string> CloseStandardOutput() {
  const bool lostBefore = std::ferror(stdout) != 0;
  errno = 0;
  const bool lostNow = std::fclose(stdout) != 0;
  if (!lostBefore && !lostNow) return std::nullopt;
  const int error = errno;
  return std::string("cannot write standard output") +
         (error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string());
}

}  // namespace korvel::cli
