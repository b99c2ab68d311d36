#include "platform/key_decoder.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace kw {

namespace {

using control::kBackspace, control::kDelete, control::kEscape;

using scan::kEnd, scan::kF1, scan::kHome, scan::kInsert, scan::kPageDown, scan::kPageUp;

// Sequences longer than this are not keys; the bytes are dropped.
constexpr size_t kMaxSequenceLength = 16;
// Above every number of an "ESC [ n ~" key.
constexpr int kMaxKeyNumber = 99;

LocalKey Extended(uint8_t scan) { return LocalKey{0, scan}; }

// Final letter of "ESC [ A" and "ESC O A" (modifiers such as "1;5" ignored).
std::optional<uint8_t> ScanForLetter(char letter) {
  if (std::optional<uint8_t> cursor = scan::CursorKeyOf(letter)) return cursor;
  switch (letter) {
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'Z': return scan::kShiftTab;  // back tab (CBT)
    case 'P': return kF1;      // F1..F4 (xterm: ESC O P..S, or ESC [ 1;2P)
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return std::nullopt;
  }
}

// The number of "ESC [ n ~".
std::optional<uint8_t> ScanForNumber(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return scan::kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (number - 11);  // F1..F5
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (number - 17);  // F6..F10
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<LocalKey> KeyDecoder::Next(int64_t elapsed_ms) {
  while (!pending_.empty()) {
    uint8_t first = static_cast<uint8_t>(pending_[0]);
    if (first >= 0x80 && typed_ == TypedText::kUtf8) {
      const TypedCharacter typed = FirstUtf8Character(pending_);
      if (typed.length == 0) return std::nullopt;  // the rest of it comes later
      LocalKey key{static_cast<uint8_t>(typed.byte), 0};
      key.typed_length = static_cast<uint8_t>(std::min(typed.length, LocalKey::kLongestTyped));
      std::copy_n(pending_.begin(), key.typed_length, key.typed.begin());
      pending_.erase(0, typed.length);
      return key;
    }
    if (first != kEscape) {
      pending_.erase(0, 1);
      return LocalKey{first == kDelete ? kBackspace : first, 0};
    }
    bool timed_out = elapsed_ms >= kLoneEscapeMs;
    if (pending_.size() == 1) {
      if (!timed_out) return std::nullopt;
      pending_.clear();
      return LocalKey{kEscape, 0};
    }
    char second = pending_[1];
    if (second == '[' || second == 'O') {
      // ESC [ [ A..E: the Linux console's F1..F5.
      if (second == '[' && pending_.size() >= 3 && pending_[2] == '[') {
        if (pending_.size() < 4) {
          if (!timed_out) return std::nullopt;
        } else {
          char letter = pending_[3];
          pending_.erase(0, 4);
          if (letter >= 'A' && letter <= 'E') return Extended(kF1 + (letter - 'A'));
          continue;
        }
      } else {
        // Parameters (digits and ';') up to a final byte.
        size_t end = 2;
        while (end < pending_.size() &&
               (std::isdigit(static_cast<unsigned char>(pending_[end])) || pending_[end] == ';'))
          ++end;
        if (end < pending_.size() && end > kMaxSequenceLength) {
          pending_.erase(0, end + 1);  // not a key anyone sends: dropped whole
          continue;
        }
        if (end < pending_.size()) {
          char final_byte = pending_[end];
          int number = 0;
          // The number stops growing past any key's, so its digits cannot overflow it.
          for (size_t i = 2; i < end && std::isdigit(static_cast<unsigned char>(pending_[i])); ++i)
            number = std::min(number * 10 + (pending_[i] - '0'), kMaxKeyNumber);
          pending_.erase(0, end + 1);
          std::optional<uint8_t> scan =
              final_byte == '~' ? ScanForNumber(number) : ScanForLetter(final_byte);
          if (scan) return Extended(*scan);
          continue;  // a sequence for a key the PC does not have
        }
        if (!timed_out) return std::nullopt;
      }
      // Timed out inside a sequence: ESC O alone is Alt+O; otherwise the
      // ESC stands alone and the rest are ordinary characters.
      if (second == 'O' && pending_.size() == 2) {
        pending_.clear();
        return Extended(scan::AltOf('o'));
      }
      pending_.erase(0, 1);
      return LocalKey{kEscape, 0};
    }
    if (std::isalpha(static_cast<unsigned char>(second))) {
      pending_.erase(0, 2);
      return Extended(scan::AltOf(second));
    }
    // ESC followed by anything else (another ESC, a digit): a lone ESC.
    pending_.erase(0, 1);
    return LocalKey{kEscape, 0};
  }
  return std::nullopt;
}

}  // namespace kw
