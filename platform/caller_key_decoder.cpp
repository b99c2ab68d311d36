#include "platform/caller_key_decoder.h"

#include <algorithm>
#include <iterator>

#include "platform/ascii.h"
#include "platform/pc_keys.h"

namespace kw {

namespace {

using control::kEscape;

bool IsIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsParameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsSequenceFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
// ESC Fp, Fe and Fs: two-byte sequences such as ESC 7 or Alt+letter's ESC x.
bool IsEscapeFinal(uint8_t byte) { return byte >= 0x30 && byte <= 0x7E; }

}  // namespace

void CallerKeyDecoder::Begin(State state) {
  state_ = state;
  private_marker_ = intermediates_ = malformed_ = false;
  parameter_count_ = 0;
  std::fill(std::begin(parameters_), std::end(parameters_), 0);
}

std::optional<CallerInput> CallerKeyDecoder::Take(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      if (byte == kEscape) {
        Begin(State::kEscape);
        return std::nullopt;
      }
      return CallerInput::Character(byte);

    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        Begin(State::kControlSequence);
        control_sequence_introducer_ = byte == '[';
        return std::nullopt;
      }
      if (byte == kEscape) return std::nullopt;  // the first ESC stood alone
      if (IsIntermediate(byte)) {
        state_ = State::kEscapeIntermediate;
        return std::nullopt;
      }
      state_ = State::kGround;
      if (IsEscapeFinal(byte)) return std::nullopt;  // a whole two-byte sequence
      return Take(byte);  // a lone ESC before a control byte: the byte counts

    case State::kEscapeIntermediate:
      if (IsIntermediate(byte)) return std::nullopt;
      state_ = State::kGround;
      if (IsEscapeFinal(byte)) return std::nullopt;
      return Take(byte);

    case State::kControlSequence:
      if (byte == '[' && control_sequence_introducer_ && parameter_count_ == 0 && !intermediates_) {
        state_ = State::kLinuxConsoleKey;
        return std::nullopt;
      }
      if (IsParameter(byte)) {
        if (intermediates_) malformed_ = true;
        if (parameter_count_ == 0) parameter_count_ = 1;
        if (byte >= '0' && byte <= '9') {
          if (parameter_count_ <= kMaxParameters) {
            int& value = parameters_[parameter_count_ - 1];
            value = std::min(value * 10 + (byte - '0'), kMaxParameterValue);
          }
        } else if (byte == ';' || byte == ':') {
          parameter_count_ = std::min(parameter_count_ + 1, kMaxParameters + 1);
        } else {
          private_marker_ = true;
        }
        return std::nullopt;
      }
      if (IsIntermediate(byte)) {
        intermediates_ = true;
        return std::nullopt;
      }
      if (IsSequenceFinal(byte)) return Finish(byte);
      // A byte no sequence holds ends this one unfinished; it is read anew.
      state_ = State::kGround;
      return Take(byte);

    case State::kLinuxConsoleKey:
      state_ = State::kGround;
      if (IsSequenceFinal(byte)) return std::nullopt;  // F1 to F5: no key of the door
      return Take(byte);
  }
  return std::nullopt;
}

std::optional<CallerInput> CallerKeyDecoder::Finish(uint8_t final_byte) {
  state_ = State::kGround;
  const bool plain = !private_marker_ && !intermediates_ && !malformed_;
  const std::optional<uint8_t> cursor = scan::CursorKeyOf(static_cast<char>(final_byte));
  if (cursor && plain) return CallerInput{CallerInput::Kind::kCursorKey, 0, *cursor, 0, 0};
  if (control_sequence_introducer_ && final_byte == 'R') {
    CallerInput report{CallerInput::Kind::kPositionReport, 0, 0, 0, 0};
    if (plain && parameter_count_ == 2) {
      report.row = parameters_[0];
      report.column = parameters_[1];
    }
    return report;
  }
  return std::nullopt;  // a key the door has no use for, or a terminal's report
}

void CallerKeyDecoder::Idle(int64_t idle_ms) {
  if (state_ != State::kGround && idle_ms >= kLoneEscapeMs) state_ = State::kGround;
}

}  // namespace kw
