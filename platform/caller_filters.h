// The caller link's byte filters: pure stages between the transport and the
// door, each fed bytes and giving bytes, with what it must remember across
// reads kept inside. No descriptor, no clock: tested and fuzzed alone.
//
// Incoming, in this order: TelnetFilter (on a network socket), then
// CharacterSetFilter, then EnterFilter. Outgoing: CharacterSetFilter, then
// TelnetFilter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace kw {

// The telnet protocol's data rules: incoming IAC commands and
// subnegotiations are removed, IAC IAC is one 0xFF byte, also when a command
// is split across reads; an outgoing 0xFF is doubled.
class TelnetFilter {
 public:
  static constexpr uint8_t kIac = 255;

  std::string Incoming(std::string_view raw);
  // True when Outgoing would change `bytes`.
  static bool ChangesOutgoing(std::string_view bytes) {
    return bytes.find(static_cast<char>(kIac)) != std::string_view::npos;
  }
  static std::string Outgoing(std::string_view bytes);
  // The bytes one outgoing byte takes on the line.
  static size_t OutgoingLength(uint8_t byte) { return byte == kIac ? 2 : 1; }

 private:
  enum class State { kData, kIac, kOption, kSubnegotiation, kSubIac } state_ = State::kData;
};

// Enter as a caller's terminal sends it: CR LF, CR NUL and a bare LF each
// give one CR, also when the two bytes arrive in separate reads.
class EnterFilter {
 public:
  std::string Incoming(std::string_view bytes);

 private:
  bool after_cr_ = false;
};

// The bytes a caller's terminal shows: code page 437, as BBS terminals do, or
// UTF-8.
enum class CharacterSet { kCp437, kUtf8 };

// For a UTF-8 caller every code page 437 byte goes out as its Unicode
// character (ASCII, and so every control byte and escape sequence,
// unchanged), and what it types comes back as code page 437 bytes. For a
// code page 437 caller bytes pass unchanged.
class CharacterSetFilter {
 public:
  void Set(CharacterSet set) { set_ = set; }
  CharacterSet set() const { return set_; }

  std::string Incoming(std::string_view bytes);
  // True when Outgoing would change `bytes`.
  bool ChangesOutgoing(std::string_view bytes) const;
  std::string Outgoing(std::string_view bytes) const { return Cp437AsUtf8(bytes); }
  // The bytes one outgoing byte takes on the line.
  size_t OutgoingLength(uint8_t byte) const {
    if (set_ == CharacterSet::kCp437 || byte < 0x80) return 1;
    return kCp437ToUnicode[byte] < 0x800 ? 2 : 3;
  }

 private:
  CharacterSet set_ = CharacterSet::kCp437;
  Utf8ToCp437 typed_utf8_;
};

}  // namespace kw
