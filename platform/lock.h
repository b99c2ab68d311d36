// The lock-file protocol for every file several nodes share.
//
// The lock of a file is a file of the same name with its last character
// replaced by 'X' (PLAYER.DAT -> PLAYER.DAX), made by one exclusive creation
// so two nodes can never both hold it. A waiting node sleeps a millisecond or
// two on the injected clock between tries. A lock that stays in place for 55
// ticks (about 3.02 s on the monotonic clock) counts as stale and is taken
// over, but only while it is still the very file seen at the start of the
// wait, so a lock that changed hands meanwhile is never removed. One node at
// a time takes a given lock over: it claims the take-over first with a hard
// link ".NAME.take" to the lock file it checked, so two nodes that find the
// same stale lock at once cannot both act on it.
//
// A holder is never taken over while it lives: a node that waits for a
// second lock renews the modification time of the locks it already holds
// every half second, so those waiting on them see a changed lock and count
// the stale limit again. A holder that was stopped for longer than the stale
// limit may still have lost its lock; the writes made under a lock take the
// HeldLock and check, just before they write, that the lock is still the
// file this process made, so the new holder's data is never overwritten.
//
// The ages judged by file times (the clean-up of leftover locks at entry, a
// take-over claim found in place) are judged against the file system's own
// clock: on a network file system the file server sets those times, and a
// node whose clock runs ahead of the server's would otherwise find a lock
// another node holds right now old enough to delete. The waiting path's stale
// count needs no file time: it counts on the monotonic clock how long the
// lock stayed unchanged while we watched it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/lock_trace.h"

namespace kw {

// 55 BIOS ticks.
inline constexpr int64_t kStaleLockTicks = 55;
inline constexpr int64_t kStaleLockMs = MillisecondsFromTicks(kStaleLockTicks);
// How often a waiting holder renews the locks it holds: well inside the stale
// limit, so even a waiter that saw the lock just before a renewal sees it
// change long before its count runs out.
inline constexpr int64_t kLockRenewalMs = 500;

// A take-over claim older than this (by its change time, against the file
// system's time now) was left by a node killed or stopped in the middle of a
// take-over, which takes microseconds: the next node to find it clears it.
inline constexpr int64_t kStaleClaimMs = 1000;

// The file system's time now in `directory`, in milliseconds since the epoch:
// the modification time of a probe file made there by exclusive creation
// (named for this machine, this process and a try number) and removed at
// once. That time comes from the same clock as the times of the lock files
// beside it, whichever machine keeps them. nullopt when no file can be made
// there (a read-only directory, a full disk).
std::optional<int64_t> FileSystemMsNow(const std::string& directory);

// The clocks an age is judged by: the file system's (FileSystemMsNow), and
// this node's wall clock where that cannot be read. Tests set either apart.
class LockClocks {
 public:
  virtual ~LockClocks() = default;
  // This node's wall clock, milliseconds since the epoch.
  virtual int64_t NodeMs();
  virtual std::optional<int64_t> FileSystemMs(const std::string& directory);
  // The time to judge ages in `directory` by: the file system's, or else,
  // where no probe file can be made, this node's. That fallback judges the
  // server's file times by this node's clock, sound only while the two
  // agree, but it is the one clock left.
  int64_t NowIn(const std::string& directory);
};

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
  // Where the writes under this lock are recorded; null when not traced.
  LockTrace* trace() const { return trace_; }

  // True while the lock file is still the one this process made (one lstat).
  bool StillOurs() const;
  // Throws FatalIoError naming the lock when it is no longer ours, after
  // recording that the write to `data_file` was refused.
  void RequireStillOurs(const std::string& data_file) const;

  // Gives the lock file a new modification time when it is still ours, so
  // nodes waiting for it start their stale count again; a lock that is no
  // longer ours is not touched.
  void Renew();

 private:
  friend class LockMaker;
  friend HeldLock LockFile(const std::string&, Clock&, std::initializer_list<HeldLock*>);
  friend bool UnlockFile(HeldLock& lock);
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int64_t modified_ns_ = 0;
  // The clock the lock was taken on, and its time just before the lock file
  // was made or last renewed: no other node can have taken it over sooner
  // than the stale limit after that.
  Clock* clock_ = nullptr;
  int64_t made_ms_ = 0;
  bool held_ = false;
  LockTrace* trace_ = nullptr;
};

// Waits until the file's lock is absent (taking over a stale one), then
// creates it. The locks in `keep_alive`, those the caller already holds, are
// renewed while it waits. Throws FatalIoError when the lock cannot be created
// for another reason than its presence (no such directory, no permission).
// The clock's trace, when it has one, records the take, the take-overs and
// everything done under the lock.
[[nodiscard]] HeldLock LockFile(const std::string& file_name, Clock& clock,
                                std::initializer_list<HeldLock*> keep_alive = {});

// Deletes the lock when it is still the one this process created; a lock taken
// over as stale meanwhile belongs to its new holder and stays. True when our
// lock was deleted.
bool UnlockFile(HeldLock& lock);

// For the clean-up of leftover locks: deletes the lock file `lock_path` (name
// resolved ignoring case) only when its modification time is older than the
// stale limit, never a lock that another node holds right now. True when a
// lock was deleted. The age is judged against `file_system_now_ms`, the file
// system's time now in milliseconds since the epoch, or else against the
// clocks' time in the lock's directory, read only when a lock is there.
bool RemoveLockIfStale(const std::string& lock_path, int64_t file_system_now_ms,
                       LockTrace* trace = nullptr);
bool RemoveLockIfStale(const std::string& lock_path, LockClocks& clocks,
                       LockTrace* trace = nullptr);
bool RemoveLockIfStale(const std::string& lock_path, LockTrace* trace = nullptr);
// RemoveLockIfStale for each of the lock files `lock_names` in `directory`,
// the directory read once for all of them and its time read once, when one
// of them is there. Returns how many were deleted.
int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     int64_t file_system_now_ms, LockTrace* trace = nullptr);
int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     LockClocks& clocks, LockTrace* trace = nullptr);
int RemoveStaleLocks(const std::string& directory, std::span<const char* const> lock_names,
                     LockTrace* trace = nullptr);

}  // namespace kw
