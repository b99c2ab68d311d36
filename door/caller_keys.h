// The caller's keys as a part of their own: the caller's bytes through the
// sequence decoder (escape sequences read whole, a lone ESC dropped after a
// while), and the keys decoded and not yet read, in the order typed. It reads
// the connection it is handed and the times it is told; it never waits.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "console/key.h"
#include "platform/caller_key_decoder.h"
#include "platform/connection.h"

namespace kw {

class CallerKeys {
 public:
  // The next whole input read from `connection` at `now_ms`, or nothing
  // while none is complete.
  std::optional<CallerInput> Next(Connection& connection, int64_t now_ms);
  // Keeps `input` when it is a key: NUL is none, and a position report here
  // is a late reply to the character-set probe.
  void Keep(const CallerInput& input);
  // True when a key waits; what is no key is consumed on the way.
  bool Pending(Connection& connection, int64_t now_ms);
  // The first key waiting (Pending was true).
  Key Take();
  // `timeout_ms`, or less when an unfinished sequence is to be dropped
  // sooner.
  int64_t SequenceWait(int64_t timeout_ms, int64_t now_ms) const;

 private:
  CallerKeyDecoder decoder_;
  int64_t last_byte_ms_ = 0;
  std::deque<Key> keys_;
};

}  // namespace kw
