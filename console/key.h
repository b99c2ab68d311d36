// Key: one key as every console device returns it, whether it came from the
// caller's terminal or the local keyboard. A key is either a character (a
// code page 437 byte, control characters included) or one of the PC's
// extended keys, known by its scan code: F1..F10, the cursor and editing
// keys, Alt with a letter. Prompts compare keys with the names below, so one
// prompt acts the same in a visit, a sysop tool and the editor.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/local_terminal.h"
#include "platform/pc_keys.h"

namespace kw {

class Key {
 public:
  static constexpr Key Character(uint8_t character) { return Key(character, 0, false); }
  static constexpr Key Extended(uint8_t scan_code) { return Key(0, scan_code, true); }
  static constexpr Key Alt(char letter) { return Extended(scan::AltOf(letter)); }
  static constexpr Key Function(int number) { return Extended(scan::Function(number)); }
  // The local keyboard's report: character 0 announces an extended key.
  static constexpr Key FromLocal(LocalKey key) {
    return key.character == 0 ? Extended(key.scan) : Character(key.character);
  }

  constexpr bool IsCharacter() const { return !extended_; }
  constexpr bool IsExtended() const { return extended_; }
  // The character; 0 for an extended key.
  constexpr uint8_t character() const { return character_; }
  // The scan code; 0 for a character.
  constexpr uint8_t scan_code() const { return scan_code_; }
  // The letter (upper case) of an Alt+letter key.
  constexpr std::optional<char> AltLetter() const {
    return extended_ ? scan::AltLetterOf(scan_code_) : std::nullopt;
  }
  constexpr bool IsCursorKey() const {
    return extended_ && (scan_code_ == scan::kUp || scan_code_ == scan::kDown ||
                         scan_code_ == scan::kLeft || scan_code_ == scan::kRight);
  }

  constexpr bool operator==(const Key&) const = default;

 private:
  constexpr Key(uint8_t character, uint8_t scan_code, bool extended)
      : character_(character), scan_code_(scan_code), extended_(extended) {}

  uint8_t character_;
  uint8_t scan_code_;
  bool extended_;
};

namespace keys {
inline constexpr Key kBackspace = Key::Character(8);
inline constexpr Key kTab = Key::Character(9);
inline constexpr Key kShiftTab = Key::Extended(scan::kShiftTab);
inline constexpr Key kEnter = Key::Character(13);
inline constexpr Key kEscape = Key::Character(27);
inline constexpr Key kUp = Key::Extended(scan::kUp);
inline constexpr Key kDown = Key::Extended(scan::kDown);
inline constexpr Key kLeft = Key::Extended(scan::kLeft);
inline constexpr Key kRight = Key::Extended(scan::kRight);
inline constexpr Key kHome = Key::Extended(scan::kHome);
inline constexpr Key kEnd = Key::Extended(scan::kEnd);
inline constexpr Key kPageUp = Key::Extended(scan::kPageUp);
inline constexpr Key kPageDown = Key::Extended(scan::kPageDown);
inline constexpr Key kInsert = Key::Extended(scan::kInsert);
inline constexpr Key kDelete = Key::Extended(scan::kDelete);
}  // namespace keys

}  // namespace kw
