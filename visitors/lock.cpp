#include "visitors/lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/files.h"

namespace kw {

namespace {

// What makes a lock file this very lock file: a lock removed and made again
// gets a new inode or at least a new modification time.
struct LockIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified_ns = 0;
  bool operator==(const LockIdentity&) const = default;
};

LockIdentity IdentityOf(const struct stat& info) {
  return {info.st_dev, info.st_ino,
          int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

struct PresentLock {
  std::string path;
  LockIdentity identity;
};

bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size()) return false;
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return i == b.size();
}

// The lock in place now, under our spelling or any other case of it (locks
// made by other programs on the same files are honoured too).
std::optional<PresentLock> FindPresentLock(const std::string& lock_path) {
  struct stat info{};
  if (::lstat(lock_path.c_str(), &info) == 0) return PresentLock{lock_path, IdentityOf(info)};
  std::string directory = DirectoryOf(lock_path);
  std::string name = FileNameOf(lock_path);
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return std::nullopt;
  std::optional<PresentLock> found;
  while (dirent* entry = ::readdir(dir)) {
    if (!SameIgnoringCase(entry->d_name, name)) continue;
    std::string path = directory + entry->d_name;
    if (::lstat(path.c_str(), &info) == 0) {
      found = PresentLock{path, IdentityOf(info)};
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Removes the lock at `path` only when it is still the file `expected`. The
// file is first moved aside atomically, so what gets checked is exactly what
// gets deleted; a different lock (a new holder's) is put back under its name.
bool RemoveIfStillSame(const std::string& path, const LockIdentity& expected) {
  std::string aside = path + "." + std::to_string(::getpid()) + ".old";
  if (::rename(path.c_str(), aside.c_str()) != 0) return false;  // already gone
  struct stat info{};
  bool same = ::lstat(aside.c_str(), &info) == 0 && IdentityOf(info) == expected;
  if (!same) ::link(aside.c_str(), path.c_str());  // EEXIST: a newer lock is there already
  ::unlink(aside.c_str());
  return same;
}

int64_t RealtimeMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::string LockNameFor(const std::string& file_name) {
  std::string lock = ResolveDosName(file_name);
  if (lock.empty() || lock.back() == '/') return lock + "X";
  lock.back() = 'X';
  return lock;
}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    if (held_) UnlockFile(*this);
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
    modified_ns_ = other.modified_ns_;
    held_ = other.held_;
    other.held_ = false;
  }
  return *this;
}

HeldLock::~HeldLock() {
  if (held_) UnlockFile(*this);
}

HeldLock LockFile(const std::string& file_name, Clock& clock) {
  std::string lock_path = LockNameFor(file_name);
  std::optional<LockIdentity> waiting_on;
  int64_t waiting_since = 0;
  for (unsigned attempt = 0;; ++attempt) {
    std::optional<PresentLock> present = FindPresentLock(lock_path);
    if (!present) {
      int fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        struct stat info{};
        int stat_result = ::fstat(fd, &info);
        int stat_error = errno;
        ::close(fd);
        if (stat_result != 0) {
          ::unlink(lock_path.c_str());
          ThrowIoError("create the lock", lock_path, stat_error);
        }
        HeldLock lock;
        lock.path_ = lock_path;
        LockIdentity identity = IdentityOf(info);
        lock.device_ = identity.device;
        lock.inode_ = identity.inode;
        lock.modified_ns_ = identity.modified_ns;
        lock.held_ = true;
        return lock;
      }
      if (errno != EEXIST) ThrowIoError("create the lock", lock_path, errno);
      continue;  // another node was quicker: look at its lock
    }
    // Each lock gets the full stale limit from the moment we first see it; a
    // lock that changed hands while we waited is a new, fresh lock.
    if (!waiting_on || !(*waiting_on == present->identity)) {
      waiting_on = present->identity;
      waiting_since = clock.MonotonicMs();
    } else if (clock.MonotonicMs() - waiting_since >= kStaleLockMs) {
      RemoveIfStillSame(present->path, *waiting_on);
      waiting_on.reset();
      continue;  // try to create at once
    }
    clock.SleepMs(1 + attempt % 2);
  }
}

bool UnlockFile(HeldLock& lock) {
  if (!lock.held_) return false;
  lock.held_ = false;
  return RemoveIfStillSame(lock.path_, {lock.device_, lock.inode_, lock.modified_ns_});
}

bool RemoveLockIfStale(const std::string& lock_path, int64_t now_realtime_ms) {
  std::optional<PresentLock> present = FindPresentLock(lock_path);
  if (!present) return false;
  int64_t modified_ms = present->identity.modified_ns / 1000000;
  if (now_realtime_ms - modified_ms < kStaleLockMs) return false;
  return RemoveIfStillSame(present->path, present->identity);
}

bool RemoveLockIfStale(const std::string& lock_path) {
  return RemoveLockIfStale(lock_path, RealtimeMs());
}

}  // namespace kw
