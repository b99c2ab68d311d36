// The lock-file protocol for every file several nodes share.
//
// The lock of a file is a file of the same name with its last character
// replaced by 'X' (PLAYER.DAT -> PLAYER.DAX), made by one exclusive creation
// so two nodes can never both hold it. A waiting node sleeps a millisecond or
// two on the injected clock between tries. A lock that stays in place for 55
// ticks (about 3.02 s on the monotonic clock) counts as stale and is taken
// over, but only while it is still the very file seen at the start of the
// wait, so a lock that changed hands meanwhile is never removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace kw {

// 55 BIOS ticks.
inline constexpr int64_t kStaleLockTicks = 55;
inline constexpr int64_t kStaleLockMs = MillisecondsFromTicks(kStaleLockTicks);

// The lock's path for a data file: the data file's name resolved ignoring case,
// with its last character replaced by 'X'.
std::string LockNameFor(const std::string& file_name);

// Which lock file a process holds: the path it created and the identity of the
// file it made there (inode and modification time: a lock removed and made
// anew may well get the same inode number back), so that releasing removes
// only our own lock.
class HeldLock {
 public:
  HeldLock() = default;
  HeldLock(HeldLock&& other) noexcept { *this = std::move(other); }
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  // Releases when still held (so an error between lock and unlock cannot
  // leave the lock behind for the other nodes to wait out).
  ~HeldLock();

  bool held() const { return held_; }
  const std::string& path() const { return path_; }

 private:
  friend class LockMaker;
  friend bool UnlockFile(HeldLock& lock);
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int64_t modified_ns_ = 0;
  bool held_ = false;
};

// Waits until the file's lock is absent (taking over a stale one), then
// creates it. Throws FatalIoError when the lock cannot be created for another
// reason than its presence (no such directory, no permission).
[[nodiscard]] HeldLock LockFile(const std::string& file_name, Clock& clock);

// Deletes the lock when it is still the one this process created; a lock taken
// over as stale meanwhile belongs to its new holder and stays. True when our
// lock was deleted.
bool UnlockFile(HeldLock& lock);

// For the clean-up of leftover locks: deletes the lock file `lock_path` (name
// resolved ignoring case) only when its modification time is older than the
// stale limit, never a lock that another node holds right now. True when a
// lock was deleted. `now_realtime_ms` is wall-clock milliseconds since the
// epoch (file times are wall-clock times).
bool RemoveLockIfStale(const std::string& lock_path, int64_t now_realtime_ms);
bool RemoveLockIfStale(const std::string& lock_path);

}  // namespace kw
