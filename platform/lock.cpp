#include "platform/lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/temporary_files.h"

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

std::optional<PresentLock> LockAt(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return PresentLock{path, IdentityOf(info)};
}

// The lock in place now under any case of its name (the clean-up looks at
// the whole directory once; it is not on any hot path).
std::optional<PresentLock> FindPresentLock(const std::string& lock_path) {
  return LockAt(ResolveDosName(lock_path));
}

// The other spellings under which a program working on the same data file
// makes its lock: the last letter in lower case ("player.dax" beside our
// "player.daX"), and the whole name in upper or in lower case (programs that
// write DOS names, or fold them). Testing these few names keeps a lock wait
// at a handful of system calls, where reading the whole host directory at
// every try would cost more than the lock itself.
std::vector<std::string> OtherSpellings(const std::string& lock_path) {
  std::string directory = DirectoryOf(lock_path);
  std::string name = FileNameOf(lock_path);
  std::vector<std::string> spellings;
  auto add = [&](const std::string& candidate) {
    if (candidate != name && std::find(spellings.begin(), spellings.end(), directory + candidate) ==
                                 spellings.end())
      spellings.push_back(directory + candidate);
  };
  std::string lower_last = name;
  if (!lower_last.empty()) lower_last.back() = 'x';
  add(lower_last);
  add(UpperAscii(name));
  add(LowerAscii(name));
  return spellings;
}

std::optional<PresentLock> FindOtherSpelling(const std::vector<std::string>& spellings) {
  for (const std::string& path : spellings)
    if (std::optional<PresentLock> present = LockAt(path)) return present;
  return std::nullopt;
}

// Moves the lock at `path` aside and deletes it when it is the file
// `expected`; a different lock (come in between) is put back under its name.
// Moving first makes what gets checked exactly what gets deleted.
bool MoveAsideIfSame(const std::string& path, const LockIdentity& expected) {
  std::string aside = LockAsideNameFor(path, ThisProcess());
  if (::rename(path.c_str(), aside.c_str()) != 0) return false;  // already gone
  struct stat info{};
  bool same = ::lstat(aside.c_str(), &info) == 0 && IdentityOf(info) == expected;
  if (!same) ::link(aside.c_str(), path.c_str());  // EEXIST: a newer lock is there already
  ::unlink(aside.c_str());
  return same;
}

// How much younger than the stale limit a lock must be for its release to
// unlink it at once: a node would have to stall that long between its look
// at the clock and the unlink.
constexpr int64_t kReleaseMarginMs = 1000;

int64_t ChangedMs(const struct stat& info) { return MillisecondsOf(info.st_ctim); }

int64_t ModifiedMs(const struct stat& info) { return MillisecondsOf(info.st_mtim); }

// The time ages in one directory are judged by: given, or read from the
// clocks the first time it is needed, so a look that judges no age costs no
// probe and one that judges several costs one.
class JudgeTime {
 public:
  explicit JudgeTime(int64_t given_ms) : known_(true), now_ms_(given_ms) {}
  JudgeTime(LockClocks& clocks, std::string directory)
      : clocks_(&clocks), directory_(std::move(directory)) {}

  int64_t Ms() {
    if (!known_) {
      now_ms_ = clocks_->NowIn(directory_);
      known_ = true;
    }
    return now_ms_;
  }

 private:
  LockClocks* clocks_ = nullptr;
  std::string directory_;
  bool known_ = false;
  int64_t now_ms_ = 0;
};

enum class Removal { kRemoved, kNotThere, kClaimed };

// Removes the lock at `path` only when it is still the file `expected`. Only
// one node at a time takes a given lock over: it first makes the claim, a
// second name for the very lock file it checked (link is exclusive and names
// that file, whatever comes to `path` after). Without the claim, the slower
// of two nodes taking over the same stale lock could move aside the lock the
// faster one had just made, and a third node would make its own in that
// moment: two holders. Where the file system has no hard links, the move
// aside alone has to do.
Removal RemoveIfStillSame(const std::string& path, const LockIdentity& expected, JudgeTime& now) {
  std::optional<PresentLock> present = LockAt(path);
  if (!present || !(present->identity == expected)) return Removal::kNotThere;
  std::string claim = TakeOverClaimNameFor(path);
  if (::link(path.c_str(), claim.c_str()) != 0) {
    if (errno == ENOENT) return Removal::kNotThere;
    if (errno != EEXIST)
      return MoveAsideIfSame(path, expected) ? Removal::kRemoved : Removal::kNotThere;
    // Another node is taking it over; a claim its maker left is cleared, and
    // either way this node looks again in a moment. A time taken before the
    // claim was made only makes it look younger.
    struct stat info{};
    if (::lstat(claim.c_str(), &info) == 0 && now.Ms() - ChangedMs(info) >= kStaleClaimMs)
      ::unlink(claim.c_str());
    return Removal::kClaimed;
  }
  struct stat info{};
  bool removed = ::lstat(claim.c_str(), &info) == 0 && IdentityOf(info) == expected &&
                 MoveAsideIfSame(path, expected);
  ::unlink(claim.c_str());
  return removed ? Removal::kRemoved : Removal::kNotThere;
}

}  // namespace

std::optional<int64_t> FileSystemMsNow(const std::string& directory) {
  // Named as a temporary file of this machine and process, so the clean-up
  // of leftover temporaries takes one whose maker was killed between making
  // and removing it. A name taken (a leftover of an earlier process of our
  // number, or another machine's process of the same host name and number)
  // moves on to the next try; so does a probe removed under us before we
  // looked at it.
  const std::string base = JoinPath(directory, "clock");
  const FileMaker maker = ThisProcess();
  for (uint32_t attempt = 0; attempt < 8; ++attempt) {
    const std::string probe = TemporaryNameFor(base, maker, attempt);
    Descriptor made(
        ::open(probe.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!made) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    struct stat info{};
    const bool seen = ::fstat(made.get(), &info) == 0;
    ::unlink(probe.c_str());
    if (seen) return ModifiedMs(info);
  }
  return std::nullopt;
}

int64_t LockClocks::NodeMs() { return RealtimeMsNow(); }

std::optional<int64_t> LockClocks::FileSystemMs(const std::string& directory) {
  return FileSystemMsNow(directory);
}

int64_t LockClocks::NowIn(const std::string& directory) {
  std::optional<int64_t> file_system = FileSystemMs(directory);
  return file_system ? *file_system : NodeMs();
}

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
    clock_ = other.clock_;
    made_ms_ = other.made_ms_;
    held_ = other.held_;
    trace_ = other.trace_;
    other.held_ = false;
  }
  return *this;
}

HeldLock::~HeldLock() {
  if (held_) UnlockFile(*this);
}

bool HeldLock::StillOurs() const {
  struct stat info{};
  return held_ && ::lstat(path_.c_str(), &info) == 0 &&
         IdentityOf(info) == LockIdentity{device_, inode_, modified_ns_};
}

void HeldLock::RequireStillOurs(const std::string& data_file) const {
  if (StillOurs()) return;
  if (trace_) trace_->Lost(path_, data_file);
  throw FatalIoError("keep the lock", path_, "taken over by another node");
}

// Through a descriptor, so what gets checked is what gets touched: a lock
// taken over between the check and the change keeps its new holder's time
// (the change lands on our old file, removed or moved aside). The new time is
// the file system's own (UTIME_NOW is set by the clock of the machine that
// keeps the file), the clock the other nodes judge the lock's age against;
// where that clock is too coarse to have moved since, the time is set just
// past the one there, so the change is always seen.
void HeldLock::Renew() {
  if (!held_) return;
  int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info{};
  if (::fstat(fd, &info) == 0 &&
      IdentityOf(info) == LockIdentity{device_, inode_, modified_ns_}) {
    const int64_t before = clock_ ? clock_->MonotonicMs() : 0;
    const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::futimens(fd, now) == 0 && ::fstat(fd, &info) == 0) {
      if (IdentityOf(info).modified_ns <= modified_ns_) {
        const int64_t next_ns = modified_ns_ + 1000;
        const timespec next[2] = {
            {0, UTIME_OMIT}, {static_cast<time_t>(next_ns / 1000000000), next_ns % 1000000000}};
        if (::futimens(fd, next) == 0) ::fstat(fd, &info);
      }
      // Whatever the file holds now is what makes it ours; only a time that
      // moved on tells the waiters to count again.
      const int64_t renewed_ns = IdentityOf(info).modified_ns;
      if (renewed_ns > modified_ns_) made_ms_ = before;
      modified_ns_ = renewed_ns;
    }
  }
  ::close(fd);
}

// Makes the lock file with one exclusive creation and looks at it through
// the descriptor that made it, which names that file whatever comes to the
// lock's name after. Looked up by name instead, a node held up between the
// creation and the look (stopped for longer than the stale limit) would find
// the lock another node made once its own was taken over, and take that
// node's lock for its own. The descriptor is closed at once, so deleting the
// lock frees it at once.
class LockMaker {
 public:
  explicit LockMaker(std::string lock_path) : path_(std::move(lock_path)) {}

  // True when the lock is now ours (in `lock`); false when it is present.
  bool Try(HeldLock& lock) {
    Descriptor made(::open(path_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!made) {
      if (errno == EEXIST) return false;
      ThrowIoError("create the lock", path_, errno);
    }
    struct stat info{};
    // Left in place when it cannot be looked at: it may no longer be ours to
    // delete, and if it is, it is taken over as stale.
    if (::fstat(made.get(), &info) != 0) ThrowIoError("create the lock", path_, errno);
    LockIdentity identity = IdentityOf(info);
    lock.path_ = path_;
    lock.device_ = identity.device;
    lock.inode_ = identity.inode;
    lock.modified_ns_ = identity.modified_ns;
    lock.held_ = true;
    return true;
  }

 private:
  std::string path_;
};

HeldLock LockFile(const std::string& file_name, Clock& clock,
                  std::initializer_list<HeldLock*> keep_alive) {
  std::string lock_path = LockNameFor(file_name);
  LockTrace* trace = clock.lock_trace();
  int64_t renewed_at = keep_alive.size() != 0 ? clock.MonotonicMs() : 0;
  std::vector<std::string> other_spellings = OtherSpellings(lock_path);
  LockMaker maker(lock_path);
  std::optional<LockIdentity> waiting_on;
  int64_t waiting_since = 0;
  for (unsigned attempt = 0;; ++attempt) {
    // The first try creates at once: a free lock costs one creation. Later
    // tries look first, because a try to create takes the directory's lock
    // in the kernel and waiters trying blindly would slow down the holder.
    std::optional<PresentLock> present;
    if (attempt > 0) {
      present = LockAt(lock_path);
      if (!present) present = FindOtherSpelling(other_spellings);
    }
    if (!present) {
      HeldLock lock;
      const int64_t before = clock.MonotonicMs();
      if (maker.Try(lock)) {
        lock.clock_ = &clock;
        lock.made_ms_ = before;
        // Ours exists now, so a program spelling the lock otherwise that
        // looks after this sees it; one that made its lock before we made
        // ours is found here and keeps it.
        present = FindOtherSpelling(other_spellings);
        if (!present) {
          lock.trace_ = trace;
          if (trace) trace->Take(lock.path_);
          return lock;
        }
        UnlockFile(lock);
      } else {
        present = LockAt(lock_path);
        if (!present) continue;  // released meanwhile: try again at once
      }
    }
    // Each lock gets the full stale limit from the moment we first see it; a
    // lock that changed hands while we waited is a new, fresh lock.
    if (!waiting_on || !(*waiting_on == present->identity)) {
      waiting_on = present->identity;
      waiting_since = clock.MonotonicMs();
    } else if (clock.MonotonicMs() - waiting_since >= kStaleLockMs) {
      LockClocks clocks;
      JudgeTime now(clocks, DirectoryOf(present->path));
      Removal removal = RemoveIfStillSame(present->path, *waiting_on, now);
      if (removal == Removal::kRemoved && trace) trace->Takeover(present->path);
      if (removal != Removal::kClaimed) {
        waiting_on.reset();
        continue;  // try to create at once
      }
      // Another node is taking it over: the stale count stands, so this one
      // takes its turn if that one never finishes.
    }
    if (keep_alive.size() != 0 && clock.MonotonicMs() - renewed_at >= kLockRenewalMs) {
      for (HeldLock* held : keep_alive) held->Renew();
      renewed_at = clock.MonotonicMs();
    }
    clock.SleepMs(1 + attempt % 2);
  }
}

bool UnlockFile(HeldLock& lock) {
  if (!lock.held_) return false;
  lock.held_ = false;
  // A lock that is no longer ours is left alone without a trace.
  const LockIdentity own{lock.device_, lock.inode_, lock.modified_ns_};
  struct stat info{};
  if (::lstat(lock.path_.c_str(), &info) != 0 || !(IdentityOf(info) == own)) return false;
  // Traced first, so no other node's take of the freed lock comes before it.
  if (lock.trace_) lock.trace_->Release(lock.path_);
  // No node can take a lock over before it has stood the stale limit since
  // it was made or renewed, so a lock younger than that by a wide margin is
  // still ours when the unlink comes right after the look. An older one may
  // have been taken over while this node was stopped after the look, so it
  // is moved aside and checked again before it is deleted, and a lock that
  // is not ours is put back.
  if (lock.clock_ && lock.clock_->MonotonicMs() - lock.made_ms_ < kStaleLockMs - kReleaseMarginMs)
    return ::unlink(lock.path_.c_str()) == 0;
  return MoveAsideIfSame(lock.path_, own);
}

namespace {

bool RemoveIfStale(const std::optional<PresentLock>& present, JudgeTime& now, LockTrace* trace) {
  if (!present) return false;
  int64_t modified_ms = present->identity.modified_ns / 1000000;
  if (now.Ms() - modified_ms < kStaleLockMs) return false;
  if (RemoveIfStillSame(present->path, present->identity, now) != Removal::kRemoved) return false;
  if (trace) trace->Takeover(present->path);
  return true;
}

int RemoveStaleLocksIn(const std::string& directory, std::span<const char* const> lock_names,
                       JudgeTime& now, LockTrace* trace) {
  // Each name's entry as ResolveDosName would pick it: the exact spelling,
  // or else the first that matches ignoring case.
  std::vector<std::string> found(lock_names.size());
  {
    DirectoryStream dir(directory);
    if (!dir.is_open()) {
      int removed = 0;
      for (const char* name : lock_names)
        if (RemoveIfStale(FindPresentLock(JoinPath(directory, name)), now, trace)) ++removed;
      return removed;
    }
    while (const char* entry = dir.Next())
      for (size_t i = 0; i < lock_names.size(); ++i)
        if (std::string_view(entry) == lock_names[i] ||
            (found[i].empty() && EqualIgnoringCase(entry, lock_names[i])))
          found[i] = entry;
  }
  int removed = 0;
  for (const std::string& name : found)
    if (!name.empty() && RemoveIfStale(LockAt(JoinPath(directory, name)), now, trace)) ++removed;
  return removed;
}

}  // namespace

bool RemoveLockIfStale(const std::string& lock_path, int64_t file_system_now_ms,
                       LockTrace* trace) {
  JudgeTime now(file_system_now_ms);
  return RemoveIfStale(FindPresentLock(lock_path), now, trace);
}

bool RemoveLockIfStale(const std::string& lock_path, LockClocks& clocks, LockTrace* trace) {
  std::optional<PresentLock> present = FindPresentLock(lock_path);
  if (!present) return false;
  JudgeTime now(clocks, DirectoryOf(present->path));
  return RemoveIfStale(present, now, trace);
}

bool RemoveLockIfStale(const std::string& lock_path, LockTrace* trace) {
  LockClocks clocks;
  return RemoveLockIfStale(lock_path, clocks, trace);
}

int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     int64_t file_system_now_ms, LockTrace* trace) {
  JudgeTime now(file_system_now_ms);
  return RemoveStaleLocksIn(directory, lock_names, now, trace);
}

int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     LockClocks& clocks, LockTrace* trace) {
  JudgeTime now(clocks, directory);
  return RemoveStaleLocksIn(directory, lock_names, now, trace);
}

int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     LockTrace* trace) {
  LockClocks clocks;
  return RemoveStaleLocks(directory, lock_names, clocks, trace);
}

}  // namespace kw
