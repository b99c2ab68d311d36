// Decodes the key sequences a terminal sends (xterm and the Linux console)
// into the PC's keys: F1..F10, the cursor and editing keys and Shift-Tab as
// extended keys, ESC and a letter as the letter's Alt key, DEL as Backspace,
// and a lone ESC once nothing has followed it for kLoneEscapeMs. Pure: the caller passes the
// time since the last byte arrived, so no clock is read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_terminal.h"

namespace kw {

class KeyDecoder {
 public:
  static constexpr int64_t kLoneEscapeMs = 50;

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key, or nullopt when none is complete. `elapsed_ms` is the time
  // since the last byte was fed; it decides whether an ESC stands alone.
  std::optional<LocalKey> Next(int64_t elapsed_ms);
  // True when an ESC (or an unfinished sequence) waits for its timeout.
  bool HoldingEscape() const { return !pending_.empty() && pending_[0] == '\x1b'; }

 private:
  std::string pending_;
};

}  // namespace kw
