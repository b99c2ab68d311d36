// The caller link's byte filters: pure stages between the transport and the
// door, each fed bytes and giving bytes, with what it must remember across
// reads kept inside. No descriptor, no clock: tested and fuzzed alone.
//
// Incoming, in this order: TelnetFilter (on a network socket), then
// CharacterSetFilter, then EnterFilter. Outgoing: CharacterSetFilter, then
// TelnetFilter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace kw {

// The telnet protocol's data rules: incoming IAC commands and
// subnegotiations are removed, IAC IAC is one 0xFF byte, also when a command
// is split across reads; an outgoing 0xFF is doubled.
//
// And its option negotiation, after RFC 1143's "Q method": the offers that
// put a client into character mode (this end echoes and suppresses go-ahead,
// binary both ways), each option's state kept for both ends, a request
// answered only when it changes that state, so an answer is never answered
// and two ends can never loop. What this end does not support is refused.
// The answers collect in TakeReplies, to go out as they are (no doubling).
class TelnetFilter {
 public:
  static constexpr uint8_t kIac = 255;
  static constexpr uint8_t kWill = 251;
  static constexpr uint8_t kWont = 252;
  static constexpr uint8_t kDo = 253;
  static constexpr uint8_t kDont = 254;
  static constexpr uint8_t kBinary = 0;           // RFC 856
  static constexpr uint8_t kEcho = 1;             // RFC 857
  static constexpr uint8_t kSuppressGoAhead = 3;  // RFC 858

  // The offers, for each option not yet asked for or agreed: WILL ECHO,
  // WILL SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY, DO SUPPRESS-GO-AHEAD.
  // A second call offers nothing again.
  std::string Offers();
  std::string Incoming(std::string_view raw);
  // The answers to the requests Incoming has met since the last call.
  std::string TakeReplies() { return std::exchange(replies_, {}); }
  // True when the option is on at this end (DO agreed) or at the peer's
  // (WILL agreed).
  bool LocalEnabled(uint8_t option) const { return options_[option].local == OptionState::kYes; }
  bool RemoteEnabled(uint8_t option) const { return options_[option].remote == OptionState::kYes; }

  // True when Outgoing would change `bytes`.
  static bool ChangesOutgoing(std::string_view bytes) {
    return bytes.find(static_cast<char>(kIac)) != std::string_view::npos;
  }
  static std::string Outgoing(std::string_view bytes);
  // The bytes one outgoing byte takes on the line.
  static size_t OutgoingLength(uint8_t byte) { return byte == kIac ? 2 : 1; }

  // A peer that keeps switching one option on and off is looping or
  // hostile: after this many answers its requests for that option go
  // unanswered, so what it sends can never make us send without bound.
  static constexpr uint8_t kMostAnswersPerOption = 4;

 private:
  // This end only ever asks to turn options on, so the RFC's WANTNO never
  // arises and no request is ever queued behind another.
  enum class OptionState : uint8_t { kNo, kYes, kWantYes };
  struct Option {
    OptionState local = OptionState::kNo;   // this end's WILL / WONT
    OptionState remote = OptionState::kNo;  // the peer's WILL / WONT
    uint8_t answers = 0;
  };
  enum class Side { kLocal, kRemote };

  static bool Supported(Side side, uint8_t option);

  void Ask(Side side, uint8_t option, std::string& offers);
  void Negotiate(uint8_t command, uint8_t option);
  void Reply(uint8_t command, uint8_t option);

  enum class State { kData, kIac, kOption, kSubnegotiation, kSubIac } state_ = State::kData;
  uint8_t command_ = 0;  // WILL, WONT, DO or DONT waiting for its option byte
  std::array<Option, 256> options_{};
  std::string replies_;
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
