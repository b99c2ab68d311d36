// ASCII: the control bytes by name, and letter case, the only case that DOS
// names, command words and the host's texts know: bytes outside 'a'..'z' and
// 'A'..'Z' (the code page 437 letters among them) are never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

namespace control {
inline constexpr uint8_t kNul = 0x00;
inline constexpr uint8_t kBell = 0x07;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kFormFeed = 0x0C;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kDelete = 0x7F;
}  // namespace control

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace kw
