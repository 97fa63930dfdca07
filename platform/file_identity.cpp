#include "platform/file_identity.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace korvel::platform {

#ifdef _WIN32

namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const char* path) {
  if (path == nullptr) return std::nullopt;
  // No access asked for: reading the identity needs none, and the file may be open elsewhere.
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too, which then simply differs. Links
  // are followed. Narrow paths are in the ANSI code page, as every narrow file function takes.
  const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
  if (file == nullptr) return std::nullopt;
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

#else

std::optional<FileIdentity> IdentityOf(const char* path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a file names it.
  if (path == nullptr || stat(path, &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
  struct stat info {};
  if (file == nullptr || fstat(fileno(file), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

#endif

bool IsSameFile(std::FILE* file, const char* path) {
  const std::optional<FileIdentity> open = IdentityOf(file);
  if (!open) return false;
  const std::optional<FileIdentity> named = IdentityOf(path);
  return named && *named == *open;
}

}  // namespace korvel::platform
