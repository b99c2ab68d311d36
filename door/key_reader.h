// KeyReader: the keys of both sides and the clock they are read against.
// It owns the caller's keys, the sysop's key taken from the local terminal
// and not yet read, where the last key came from, the time limit and the
// current wait's start and sides; it waits for the next key or clock second.
// The door's key wait (input.cpp) drives it and acts on what it finds.
#pragma once

#include <cstdint>
#include <optional>

#include "console/key.h"
#include "door/caller_keys.h"
#include "door/door_info.h"
#include "door/time_limit.h"
#include "platform/connection.h"
#include "platform/services.h"

namespace kw {

class KeyReader {
 public:
  enum class Source { kNone, kCaller, kSysop };

  explicit KeyReader(Services& services) : services_(services) {}

  CallerKeys& caller_keys() { return caller_keys_; }
  TimeLimit& time_limit() { return time_limit_; }
  const TimeLimit& time_limit() const { return time_limit_; }

  int32_t ElapsedSeconds(const DoorInfo& info) const;
  int16_t MinutesLeft(const DoorInfo& info) const;

  // True when a key waits, the caller's first; `caller` is the connection
  // whose keys count (none in local mode). Notes where it came from.
  bool KeyPending(Connection* caller);
  // True when the sysop's key waits (taken from the terminal and kept).
  bool LocalKeyPending();
  // True when the caller's key waits.
  bool RemoteKeyPending(Connection& caller);
  // A key wait, between its start and the key it finds: BeginWait notes the
  // minutes left, IdlePastLimit tells when more than the inactivity limit
  // have passed while both sides count, KeyboardOnly leaves the caller out.
  void BeginWait(const DoorInfo& info);
  bool IdlePastLimit(const DoorInfo& info) const;
  void KeyboardOnly() { scope_ = Scope::kKeyboardOnly; }
  // True when a key of the sides the wait listens to waits.
  bool Found(Connection* caller);
  // Waits for a key of those sides, a termination signal or the next clock
  // second, whichever is first; the output is flushed already.
  void Wait(Connection* caller);

  Source LastFrom() const { return last_from_; }
  void NoteFrom(Source source) { last_from_ = source; }
  // The key KeyPending (or LocalKeyPending) found, taken.
  Key TakeFound();

 private:
  // Which sides a wait listens to: inside a chat past the idle limit only
  // the sysop's keyboard counts.
  enum class Scope { kCallerAndKeyboard, kKeyboardOnly };

  Services& services_;
  CallerKeys caller_keys_;
  TimeLimit time_limit_;
  Source last_from_ = Source::kNone;
  Scope scope_ = Scope::kCallerAndKeyboard;
  int16_t wait_start_minutes_ = 0;
  std::optional<Key> pending_local_key_;
};

}  // namespace kw
