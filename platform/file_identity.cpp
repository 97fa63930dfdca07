#include "platform/file_identity.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace korvel::platform {

#ifdef _WIN32

bool IsSameFile(std::FILE* file, const char* path) {
  if (!file || !path) return false;
  BY_HANDLE_FILE_INFORMATION open{}, named{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &open)) return false;
  // No access asked for: reading the identity needs none, and the file may be open elsewhere.
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too, which then simply differs.
  const HANDLE other = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool examined = GetFileInformationByHandle(other, &named) != 0;
  CloseHandle(other);
  return examined && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

#else

bool IsSameFile(std::FILE* file, const char* path) {
  if (!file || !path) return false;
  struct stat open {};
  struct stat named {};
  // stat follows symbolic links, so a link to the open file names it.
  return fstat(fileno(file), &open) == 0 && stat(path, &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

#endif

}  // namespace korvel::platform
