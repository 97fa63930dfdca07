/*
 * The POSIX side of the system interface: paths join with '/', arguments pass through as argv
 * holds them since the shell has expanded wildcards already, and links are resolved by the system.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/system.hpp"

namespace korvel::cli {

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

std::vector<std::string> ExpandWildcards(const std::string& source) {
  return {source};
}

std::optional<std::vector<std::string>> CommandArguments(int argc, char** argv, std::string&) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath needs a buffer of PATH_MAX bytes and fails when the path leads to no file.
  if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

bool IsDanglingLink(const std::string& path) {
  // lstat sees the link itself and stat follows it; only ENOENT from stat counts, so a link the
  // process merely cannot follow is not dangling.
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
         stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

FileResult CreateDirectories(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // Success is judged by a directory being there afterwards, so an existing one passes.
  if (std::filesystem::is_directory(directory)) return std::nullopt;
  return FileError{directory, "output directory cannot be created" +
                                  (error ? " (" + error.message() + ")" : std::string())};
}

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD fails with EBADF only for a closed descriptor.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the wrong way round on purpose: reading stdin or writing stdout then fails (EBADF).
    const int filler = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // open takes the lowest free descriptor, usually fd itself and so already in place; otherwise
    // it is moved there.
    if (filler >= 0 && filler != fd) {
      dup2(filler, fd);
      close(filler);
    }
  }
}

}  // namespace korvel::cli
