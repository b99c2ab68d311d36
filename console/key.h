// Key: one key as every console device returns it, whether it came from the
// caller's terminal or the local keyboard. A key is either a character (a
// code page 437 byte, control characters included) or one of the PC's
// extended keys, known by its scan code: F1..F10, the cursor and editing
// keys, Alt with a letter. Prompts compare keys with the names below, so one
// prompt acts the same in a visit, a sysop tool and the editor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
    if (key.character == 0) return Extended(key.scan);
    Key typed = Character(key.character);
    typed.typed_ = key.typed;
    typed.typed_length_ = key.typed_length;
    return typed;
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

  // The character as the terminal sent it: its UTF-8 bytes when a UTF-8
  // terminal typed it, else its one byte. For answers that go to the file
  // system as typed (a path).
  std::string typed() const {
    if (typed_length_ > 0) return std::string(typed_.data(), typed_length_);
    return std::string(1, static_cast<char>(character_));
  }

  // The same key however the terminal sent it.
  constexpr bool operator==(const Key& other) const {
    return character_ == other.character_ && scan_code_ == other.scan_code_ &&
           extended_ == other.extended_;
  }

 private:
  constexpr Key(uint8_t character, uint8_t scan_code, bool extended)
      : character_(character), scan_code_(scan_code), extended_(extended) {}

  uint8_t character_;
  uint8_t scan_code_;
  bool extended_;
  std::array<char, LocalKey::kLongestTyped> typed_{};
  uint8_t typed_length_ = 0;
};

namespace keys {
inline constexpr Key kCtrlC = Key::Character(3);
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
