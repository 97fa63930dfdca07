// ReplaceAtomically for Windows: a temporary file beside the target, then MoveFileExW with
// MOVEFILE_REPLACE_EXISTING, which replaces the target in one step on the same volume.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/atomic_replace.hpp"
#include "platform/temporary_name_windows.hpp"
#include "platform/windows_text.hpp"

namespace korvel::platform {
namespace {

// Moving onto a symbolic link would replace the link; write where it points instead.
std::string FollowLink(const std::string& target, HANDLE opened) {
  const DWORD attributes = GetFileAttributesW(WideFromNarrow(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return target;
  }
  std::wstring final(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(opened, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length == 0) return target;
    if (length < final.size()) return NarrowFromWide(final.substr(0, length));
    final.resize(length);
  }
  return target;
}

// The temporary files in flight. A console event (Ctrl+C, Ctrl+Break, closing the window) ends
// the process from a thread of its own. The files are open with FILE_SHARE_DELETE, so that the
// event's thread removes them at once, even in the middle of a write (Windows deletes such a file
// when its last handle closes, which ExitProcess does), and ends the process without waiting for
// any write: a closing console allows about 5 s. It waits only for files still being created,
// whose creators remove them as soon as they see the process ending.
std::mutex gMutex;
std::condition_variable gReleased;
std::set<std::wstring> gTemporaries;
bool gDying = false;

// Holds one temporary file's entry from before it exists until it is gone or moved.
class RegisteredTemporary {
 public:
  RegisteredTemporary() = default;
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
  ~RegisteredTemporary() { Release(); }

  // False once the process is ending: create nothing then.
  bool Register(const std::wstring& path) {
    Release();
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gDying) return false;
    path_ = path;
    gTemporaries.insert(path_);
    return true;
  }
  // True when the process is ending and the file was removed: do not move it into place.
  bool RemoveIfDying() {
    const std::lock_guard<std::mutex> lock(gMutex);
    if (!gDying) return false;
    DeleteFileW(path_.c_str());
    return true;
  }
  void Release() {
    if (path_.empty()) return;
    const std::lock_guard<std::mutex> lock(gMutex);
    gTemporaries.erase(path_);
    path_.clear();
    gReleased.notify_all();
  }

 private:
  std::wstring path_;
};

BOOL WINAPI RemoveTemporariesAndExit(DWORD) {
  std::unique_lock<std::mutex> lock(gMutex);
  gDying = true;
  std::set<std::wstring> notYetThere;
  for (const std::wstring& path : gTemporaries) {
    if (!DeleteFileW(path.c_str())) notYetThere.insert(path);
  }
  // A file being created, or being moved into place, is its own thread's to remove or finish.
  gReleased.wait_for(lock, std::chrono::seconds(2), [&notYetThere] {
    for (const std::wstring& path : notYetThere) {
      if (gTemporaries.count(path) != 0) return false;
    }
    return true;
  });
  // The status of a program that Ctrl+C ended.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Creates the temporary file and answers a stream on it (null on failure, with `error` set).
std::FILE* CreateTemporary(const std::string& finalPath, RegisteredTemporary& registration,
                           std::string& tempPath, DWORD& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id and the counter make the name unique among processes and threads, and
    // CREATE_NEW settles the rest.
    tempPath = TemporaryPath(finalPath, ".pallisk-" + std::to_string(GetCurrentProcessId()) + "-" +
                                            std::to_string(counter.fetch_add(1)) + ".tmp");
    const std::wstring wide = WideFromNarrow(tempPath);
    // Published before it exists, so that a console event from now on removes it.
    if (!registration.Register(wide)) {
      error = ERROR_OPERATION_ABORTED;
      return nullptr;
    }
    // Shared for deletion only: the console event's thread may remove it while it is written.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && registration.RemoveIfDying()) {
      // The event came while the file was being created, and found nothing to remove yet.
      CloseHandle(file);
      error = ERROR_OPERATION_ABORTED;
      return nullptr;
    }
    if (file != INVALID_HANDLE_VALUE) {
      // The stream owns the handle from here on, and closing it closes the handle.
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
      std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
      if (stream != nullptr) return stream;
      error = ERROR_NOT_ENOUGH_MEMORY;
      if (fd < 0) {
        CloseHandle(file);
      } else {
        _close(fd);
      }
      DeleteFileW(wide.c_str());
      return nullptr;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

}  // namespace

ReplaceResult ReplaceAtomically(const std::string& target, const Writer& write) {
  std::string finalPath = target;
  bool isDevice = false;
  bool isDirectory = false;
  bool isReadOnly = false;
  // Opened only to learn what the target is (nothing, a directory, a file or a device), and
  // closed before the move: Windows will not replace a file that is open.
  const HANDLE opened = CreateFileW(WideFromNarrow(target).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    isDevice = GetFileType(opened) != FILE_TYPE_DISK;
    const bool known = !isDevice && GetFileInformationByHandle(opened, &info);
    isDirectory = known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    isReadOnly = known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    if (!isDevice && !isDirectory) finalPath = FollowLink(target, opened);
    CloseHandle(opened);
  }
  if (isDirectory) return {ReplaceProblem::kDirectory, 0, {}, {}};
  // As a file the user could not open for writing on Linux; the move would be refused anyway.
  if (isReadOnly) {
    return {ReplaceProblem::kNotWritable, ERROR_ACCESS_DENIED, ErrorText(ERROR_ACCESS_DENIED), {}};
  }
  if (isDevice) {
    // A device such as NUL is written in place: moving a file onto it would fail.
    std::FILE* file = _wfopen(WideFromNarrow(target).c_str(), L"wb");
    const WriteFailure failed =
        file == nullptr ? WriteFailure(std::strerror(errno)) : WriteAndClose(file, write);
    if (failed) return {ReplaceProblem::kNotWritable, 0, *failed, {}};
    return {};
  }

  RegisteredTemporary registration;
  std::string tempPath;
  DWORD error = 0;
  std::FILE* file = CreateTemporary(finalPath, registration, tempPath, error);
  if (file == nullptr) {
    // Windows says "path not found" where Linux says "not a directory".
    const DWORD folder = GetFileAttributesW(WideFromNarrow(DirectoryOf(finalPath)).c_str());
    if (error == ERROR_PATH_NOT_FOUND && folder != INVALID_FILE_ATTRIBUTES &&
        !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
      error = ERROR_DIRECTORY;
    }
    return {ReplaceProblem::kTemporaryNotCreated, static_cast<int>(error), ErrorText(error),
            DirectoryOf(finalPath)};
  }
  const std::wstring wideTemp = WideFromNarrow(tempPath);
  if (const WriteFailure failed = WriteAndClose(file, write)) {
    DeleteFileW(wideTemp.c_str());
    return {ReplaceProblem::kWriteFailed, 0, *failed, {}};
  }
  if (registration.RemoveIfDying()) return {ReplaceProblem::kInterrupted, 0, {}, {}};
  // No flush to disk before the move, as on Linux: the move alone keeps a failed run from
  // leaving a half-written target.
  if (!MoveFileExW(wideTemp.c_str(), WideFromNarrow(finalPath).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
    DeleteFileW(wideTemp.c_str());
    return {ReplaceProblem::kRenameFailed, static_cast<int>(error), ErrorText(error), {}};
  }
  return {};
}

void RemoveTemporariesOnSignals() {
  SetConsoleCtrlHandler(RemoveTemporariesAndExit, TRUE);
}

}  // namespace korvel::platform
