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

// What a terminal sends for a character beyond ASCII: a byte of code page
// 437 (or another single-byte set), or a UTF-8 sequence.
enum class TypedText { kSingleBytes, kUtf8 };

class KeyDecoder {
 public:
  static constexpr int64_t kLoneEscapeMs = 50;

  // A UTF-8 terminal's character becomes its code page 437 byte ("?" when the
  // code page lacks it) and keeps the bytes it came as; one cut between two
  // reads waits for its rest.
  explicit KeyDecoder(TypedText typed = TypedText::kSingleBytes) : typed_(typed) {}

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key, or nullopt when none is complete. `elapsed_ms` is the time
  // since the last byte was fed; it decides whether an ESC stands alone.
  std::optional<LocalKey> Next(int64_t elapsed_ms);
  // True when an ESC (or an unfinished sequence) waits for its timeout.
  bool HoldingEscape() const { return !pending_.empty() && pending_[0] == '\x1b'; }

 private:
  TypedText typed_;
  std::string pending_;
};

}  // namespace kw
