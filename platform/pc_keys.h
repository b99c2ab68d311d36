// The PC keyboard's scan codes for the extended keys: the function keys, the
// cursor and editing keys, and Alt with a letter. The key decoder produces
// them; the console's Key names them.
#pragma once

#include <cstdint>
#include <optional>

namespace kw::scan {

constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;

// Alt+letter scan codes, by letter.
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr uint8_t Function(int number) { return static_cast<uint8_t>(kF1 + number - 1); }

// The cursor key that a terminal's "ESC [ A".."ESC [ D" (or "ESC O A".."D")
// stands for, by its final letter; nullopt for any other letter.
constexpr std::optional<uint8_t> CursorKeyOf(char final_letter) {
  switch (final_letter) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    default: return std::nullopt;
  }
}

// The Alt scan code of a letter (either case); 0, no key, for anything else.
constexpr uint8_t AltOf(char letter) {
  if (letter >= 'a' && letter <= 'z') return kAltLetter[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kAltLetter[letter - 'A'];
  return 0;
}

// The upper-case letter whose Alt key has this scan code.
constexpr std::optional<char> AltLetterOf(uint8_t code) {
  for (int i = 0; i < 26; ++i)
    if (kAltLetter[i] == code) return static_cast<char>('A' + i);
  return std::nullopt;
}

}  // namespace kw::scan
