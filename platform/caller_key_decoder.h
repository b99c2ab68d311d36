// Decodes what the caller's terminal sends into keys: ordinary characters,
// and escape sequences read whole as ECMA-48 shapes them (ESC, intermediate
// bytes 0x20-0x2F, a final byte; CSI "ESC [" and SS3 "ESC O" with parameter
// bytes 0x30-0x3F, then intermediates, then a final byte 0x40-0x7E). Of the
// sequences only the cursor keys (final A to D, modifiers or not) are keys,
// and a cursor position report (CSI row ; column R) is passed on for the
// character-set probe; every other whole sequence is dropped, so no byte of
// it reaches a menu. An ESC, or an unfinished sequence, that nothing follows
// for kLoneEscapeMs is dropped. The Linux console's F1 to F5 (ESC [ [ and a
// letter) are read whole too. Pure: the caller passes the time since the
// last byte, so no clock is read here.
#pragma once

#include <cstdint>
#include <optional>

namespace kw {

struct CallerInput {
  enum class Kind { kCharacter, kCursorKey, kPositionReport };
  Kind kind = Kind::kCharacter;
  uint8_t character = 0;   // kCharacter: the byte as typed
  uint8_t scan_code = 0;   // kCursorKey: scan::kUp, kDown, kRight or kLeft
  int row = 0, column = 0; // kPositionReport; 0 where the reply is garbled

  static CallerInput Character(uint8_t byte) { return {Kind::kCharacter, byte, 0, 0, 0}; }
  bool operator==(const CallerInput&) const = default;
};

class CallerKeyDecoder {
 public:
  // Longer than any gap inside a sequence a terminal sends in one piece, even
  // over a slow link; short enough that a key after a lone ESC counts.
  static constexpr int64_t kLoneEscapeMs = 1000;

  // Takes the next byte; returns what it completes, or nullopt when it is
  // part of a sequence (or ends one that is dropped).
  std::optional<CallerInput> Take(uint8_t byte);
  // `idle_ms` since the last byte: an unfinished sequence is dropped once it
  // reaches kLoneEscapeMs.
  void Idle(int64_t idle_ms);
  // True while an ESC or an unfinished sequence waits for more bytes.
  bool InSequence() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kEscapeIntermediate, kControlSequence, kLinuxConsoleKey };
  // Parameters kept per sequence; more are read and ignored.
  static constexpr int kMaxParameters = 4;
  // Each number stops growing here, so a flood of digits cannot overflow.
  static constexpr int kMaxParameterValue = 9999;

  std::optional<CallerInput> Finish(uint8_t final_byte);
  void Begin(State state);

  State state_ = State::kGround;
  bool control_sequence_introducer_ = false;  // CSI rather than SS3
  bool private_marker_ = false;   // "<", "=", ">" or "?" among the parameters
  bool intermediates_ = false;
  bool malformed_ = false;        // a parameter byte after an intermediate
  int parameter_count_ = 0;       // parameters begun (a sequence with none has 0)
  int parameters_[kMaxParameters] = {};
};

}  // namespace kw
