#include "door/caller_keys.h"

#include <algorithm>

namespace kw {

std::optional<CallerInput> CallerKeys::Next(Connection& connection, int64_t now_ms) {
  for (;;) {
    const int byte = connection.ReadByte();
    if (byte < 0) {
      decoder_.Idle(now_ms - last_byte_ms_);
      return std::nullopt;
    }
    last_byte_ms_ = now_ms;
    if (std::optional<CallerInput> input = decoder_.Take(static_cast<uint8_t>(byte))) return input;
  }
}

void CallerKeys::Keep(const CallerInput& input) {
  if (input.kind == CallerInput::Kind::kCursorKey)
    keys_.push_back(Key::Extended(input.scan_code));
  else if (input.kind == CallerInput::Kind::kCharacter && input.character != 0)
    keys_.push_back(Key::Character(input.character));
}

bool CallerKeys::Pending(Connection& connection, int64_t now_ms) {
  while (keys_.empty()) {
    std::optional<CallerInput> input = Next(connection, now_ms);
    if (!input) return false;
    Keep(*input);
  }
  return true;
}

Key CallerKeys::Take() {
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

int64_t CallerKeys::SequenceWait(int64_t timeout_ms, int64_t now_ms) const {
  if (!decoder_.InSequence()) return timeout_ms;
  return std::min(timeout_ms, last_byte_ms_ + CallerKeyDecoder::kLoneEscapeMs - now_ms);
}

}  // namespace kw
