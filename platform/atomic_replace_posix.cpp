#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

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

void AddHandledSignals(sigset_t& set) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signalNumber);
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

// Gives the temporary file the replaced target's owner, group and permissions. Only root may
// give a file away; others keep at least the group when they belong to it. The mode comes last
// because a change of owner clears the set-user-ID and set-group-ID bits.
void CopyOwnerAndMode(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    (void)fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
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
  std::string finalPath;
  if (ReplaceResult refused = FollowLink(target, finalPath); !refused.ok()) return refused;
  struct stat existing {};
  const bool exists = stat(finalPath.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failure(ReplaceProblem::kDirectory);
  if (exists && !S_ISREG(existing.st_mode)) {
    std::FILE* file = std::fopen(finalPath.c_str(), "wb");
    if (file == nullptr) return Failure(ReplaceProblem::kNotWritable, errno);
    if (WriteFailure failed = WriteAndClose(file, write)) {
      return ReplaceResult{ReplaceProblem::kNotWritable, 0, *failed, {}};
    }
    return {};
  }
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
  if (exists) CopyOwnerAndMode(fd, existing);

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

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndRaise;
  sigemptyset(&action.sa_mask);
  AddHandledSignals(action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace korvel::platform
