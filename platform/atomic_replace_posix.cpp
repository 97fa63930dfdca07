#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_replace.hpp"

namespace korvel::platform {
namespace {

std::string ErrnoText(int error) {
  return error != 0 ? std::strerror(error) : "unknown error";
}

// The temporary files in flight, in a fixed table that a signal handler can read without
// allocating or locking. A slot is published (kReady) only once its directory and name are set.
enum SlotState : int { kFree, kClaimed, kReady };
struct TemporarySlot {
  std::atomic<int> state{kFree};
  int directory = -1;
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
TemporarySlot gSlots[kMaxTemporaries];
std::atomic<bool> gDying{false};
// Threads creating a temporary file right now. The signal handler waits for them before it
// removes the files, so that none is created after that: the process ends as the handler returns,
// and a file created later would stay.
std::atomic<int> gCreating{0};

// Holds one slot for the life of one temporary file.
class RegisteredTemporary {
 public:
  RegisteredTemporary() = default;
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
  ~RegisteredTemporary() { Release(); }

  // The name must fit a slot, which TemporaryName ensures.
  void Register(int directory, const std::string& name) {
    Release();
    for (TemporarySlot& slot : gSlots) {
      int expected = kFree;
      if (!slot.state.compare_exchange_strong(expected, kClaimed)) continue;
      slot.directory = directory;
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      slot.state.store(kReady);
      slot_ = &slot;
      return;
    }
    // Unreachable while every thread holds at most one slot: kMaxTemporaries is above the
    // largest job count.
  }
  void Release() {
    if (slot_ != nullptr) slot_->state.store(kFree);
    slot_ = nullptr;
  }

 private:
  TemporarySlot* slot_ = nullptr;
};

extern "C" void RemoveTemporariesAndRaise(int signalNumber) {
  gDying.store(true);
  // Each creator is one openat away from done, and never this thread: it blocks these signals.
  // A creator stuck on a hung file system must not keep the process alive: two seconds at most.
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (gCreating.load() != 0 && clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
         now.tv_sec - start.tv_sec < 2) {
  }
  for (TemporarySlot& slot : gSlots) {
    if (slot.state.load() == kReady) unlinkat(slot.directory, slot.name, 0);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  // Blocked until this handler returns, then ends the process with the signal's status.
  raise(signalNumber);
}

// The signals that end a program by default and that a user, a script or the system sends to
// stop it. SIGPIPE is left alone: it comes from a pipe target, written in place with no
// temporary file; SIGPROF and SIGVTALRM belong to profilers.
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};

void AddHandledSignals(sigset_t& set) {
  for (const int signalNumber : kHandledSignals) sigaddset(&set, signalNumber);
}

// Keeps the handled signals from this thread while it lives: their handler, which waits for
// every creator, must never run in one.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    AddHandledSignals(blocked);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~HandledSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// "." + base + ".pallisk-PID-N.tmp", the base shortened (at a character boundary) so that the
// whole name fits in NAME_MAX bytes. The dot hides it from directory listings; the pid and the
// counter make it unique among processes and threads, and O_EXCL settles the rest.
std::string TemporaryName(const std::string& base, unsigned counter) {
  const std::string suffix =
      ".pallisk-" + std::to_string(getpid()) + "-" + std::to_string(counter) + ".tmp";
  std::string::size_type keep = base.size();
  const std::string::size_type room = NAME_MAX - 1 - suffix.size();
  if (keep > room) {
    keep = room;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + base.substr(0, keep) + suffix;
}

int CreateTemporary(int directory, const std::string& base, RegisteredTemporary& registration,
                    std::string& name) {
  static std::atomic<unsigned> counter{0};
  const HandledSignalsBlocked blocked;
  // Counted before gDying is read: either the handler waits for this creation and then removes
  // the file, or this thread sees that the process is ending and creates nothing.
  gCreating.fetch_add(1);
  int fd = -1;
  int error = EINTR;
  for (int attempt = 0; attempt < 100 && !gDying.load(); ++attempt) {
    name = TemporaryName(base, counter.fetch_add(1));
    // Published before it exists, so that the handler removes it.
    registration.Register(directory, name);
    // 0666 as fopen would use, so the umask decides the permissions as for any new file.
    fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd >= 0 || error != EEXIST) break;
  }
  gCreating.fetch_sub(1);
  errno = error;
  return fd;
}

ReplaceResult Failure(ReplaceProblem problem, int error = 0, std::string folder = {}) {
  return ReplaceResult{problem, error, ErrnoText(error), std::move(folder)};
}

// The kernel's rule against planted links (fs.protected_symlinks), applied whatever the setting,
// since the command resolves links itself and the kernel only guards open: a link in a sticky,
// world-writable folder (such as /tmp) is followed only when the caller or the folder's owner
// owns it. Every link on the way to the file is checked; a loop is left to realpath.
ReplaceResult CheckPlantedLinks(const std::string& target) {
  std::string path = target;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
    const std::string folderPath = DirectoryOf(path);
    struct stat folder {};
    if (stat(folderPath.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        (folder.st_mode & S_IWOTH) != 0 && link.st_uid != geteuid() &&
        link.st_uid != folder.st_uid) {
      return ReplaceResult{ReplaceProblem::kPlantedLink, EACCES, ErrnoText(EACCES), folderPath};
    }
    char next[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), next, sizeof next - 1);
    if (length < 0) return {};
    next[length] = '\0';
    path = next[0] == '/' ? std::string(next) : folderPath + "/" + next;
  }
  return {};
}

// Renaming over a symbolic link would replace the link; write where it points instead. A link
// that points nowhere is refused: writing through it would create a file where the user may
// not expect one, and replacing it would lose the link.
ReplaceResult FollowLink(const std::string& target, std::string& finalPath) {
  finalPath = target;
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
  char resolved[PATH_MAX];
  if (realpath(target.c_str(), resolved) != nullptr) {
    finalPath = resolved;
    return {};
  }
  if (errno == ENOENT) return Failure(ReplaceProblem::kDanglingLink);
  if (errno == ELOOP) return Failure(ReplaceProblem::kLinkLoop);
  return Failure(ReplaceProblem::kLinkNotFollowed, errno);
}

// Writes a target that is not a regular file (a pipe, a character device such as /dev/null or
// /dev/stdout) in place, through its own name: renaming over it would replace the device, and
// a link such as /dev/stdout -> /proc/self/fd/1 -> "pipe:[...]" resolves to no path at all.
ReplaceResult WriteInPlace(const std::string& target, const Writer& write) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) return Failure(ReplaceProblem::kNotWritable, errno);
  if (WriteFailure failed = WriteAndClose(file, write)) {
    return ReplaceResult{ReplaceProblem::kNotWritable, 0, *failed, {}};
  }
  return {};
}

// Copies the extended attributes of the replaced file to the temporary file: the ACL (kept as
// system.posix_acl_access), user.* and whatever else the process may set. One the process may
// not set (security.*, trusted.* for others than root) or the file system does not take is
// left out, as cp -p does.
void CopyExtendedAttributes(const std::string& from, int to) {
#ifdef __linux__
  const ssize_t listLength = listxattr(from.c_str(), nullptr, 0);
  if (listLength <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(listLength));
  const ssize_t got = listxattr(from.c_str(), names.data(), names.size());
  if (got <= 0) return;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t read = getxattr(from.c_str(), name, value.data(), value.size());
    if (read < 0) continue;
    (void)fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0);
  }
#else
  (void)from;
  (void)to;
#endif
}

// Gives the temporary file the replaced target's owner, group, extended attributes (the ACL
// among them) and permissions. Only root may give a file away; others keep at least the group
// when they belong to it. The mode comes last because a change of owner clears the set-user-ID
// and set-group-ID bits; with an ACL, the mode's group bits are its mask, which stays as it was.
void CopyOwnerAndMode(int fd, const std::string& existingPath, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    (void)fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  CopyExtendedAttributes(existingPath, fd);
  (void)fchmod(fd, existing.st_mode & 07777);
}

// Why a rename onto a file the user may write was refused: in a sticky directory (such as /tmp)
// only the owner of the file or of the directory may replace it.
ReplaceResult RenameRefusal(const std::string& directory, bool exists, const struct stat& existing,
                            int error) {
  struct stat info {};
  if (exists && (error == EPERM || error == EACCES) && stat(directory.c_str(), &info) == 0 &&
      (info.st_mode & S_ISVTX) != 0 && existing.st_uid != geteuid() && info.st_uid != geteuid()) {
    return Failure(ReplaceProblem::kStickyFolder, error, directory);
  }
  return Failure(ReplaceProblem::kRenameFailed, error);
}

}  // namespace

ReplaceResult ReplaceAtomically(const std::string& target, const Writer& write) {
  if (ReplaceResult refused = CheckPlantedLinks(target); !refused.ok()) return refused;
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    return WriteInPlace(target, write);
  }
  std::string finalPath;
  if (ReplaceResult refused = FollowLink(target, finalPath); !refused.ok()) return refused;
  const bool exists = stat(finalPath.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failure(ReplaceProblem::kDirectory);
  if (exists && !S_ISREG(existing.st_mode)) return WriteInPlace(finalPath, write);
  // As cp: whoever could not open the target for writing may not replace it by a rename.
  if (exists && faccessat(AT_FDCWD, finalPath.c_str(), W_OK, AT_EACCESS) != 0) {
    return Failure(ReplaceProblem::kNotWritable, errno);
  }

  const std::string directoryPath = DirectoryOf(finalPath);
  const std::string base = BaseNameOf(finalPath);
  const int directory = open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RegisteredTemporary registration;
  std::string tempName;
  const int fd = directory < 0 ? -1 : CreateTemporary(directory, base, registration, tempName);
  if (fd < 0) {
    const int error = errno;
    if (directory >= 0) close(directory);
    return Failure(ReplaceProblem::kTemporaryNotCreated, error, directoryPath);
  }
  if (exists) CopyOwnerAndMode(fd, finalPath, existing);

  const auto finish = [&](ReplaceResult result) {
    registration.Release();
    close(directory);
    return result;
  };
  // The writer gets the stream, never the name: a name the signal handler removed is not
  // created again by a later open.
  std::FILE* file = fdopen(fd, "wb");
  WriteFailure failed;
  if (file == nullptr) {
    failed = ErrnoText(errno);
    close(fd);
  } else {
    failed = WriteAndClose(file, write);
  }
  if (failed) {
    unlinkat(directory, tempName.c_str(), 0);
    return finish(ReplaceResult{ReplaceProblem::kWriteFailed, 0, *failed, {}});
  }
  // No fsync: the rename alone keeps a failed or interrupted run from leaving a half-written
  // target, and flushing every file to disk would cost more than the whole job (batch of 16
  // files: 2.6 s without, 4.1 s with).
  if (renameat(directory, tempName.c_str(), directory, base.c_str()) != 0) {
    const int error = errno;
    unlinkat(directory, tempName.c_str(), 0);
    return finish(RenameRefusal(directoryPath, exists, existing, error));
  }
  return finish({});
}

bool WithScratchFile(const std::string& directory,
                     const std::function<void(const std::string& path)>& use) {
  const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  RegisteredTemporary registration;
  std::string name;
  const int fd = CreateTemporary(folder, "pallisk-probe", registration, name);
  if (fd >= 0) {
    close(fd);
    use(directory + "/" + name);
    unlinkat(folder, name.c_str(), 0);
  }
  registration.Release();
  close(folder);
  return fd >= 0;
}

void RemoveTemporariesOnSignals() {
  // A write past the file size limit (ulimit -f) then fails with EFBIG, and is reported and
  // cleaned up like a full disk, instead of ending the process with its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndRaise;
  sigemptyset(&action.sa_mask);
  AddHandledSignals(action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : kHandledSignals) {
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace korvel::platform
