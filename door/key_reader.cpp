// KeyReader: polling both sides for keys and waiting for the next one.
#include "door/key_reader.h"

#include <array>

#include "door/time_left.h"
#include "platform/signals.h"
#include "ui/local_keys.h"

namespace kw {

int32_t KeyReader::ElapsedSeconds(const DoorInfo& info) const {
  return SecondsSince(info.StartTime, services_.clock->Now());
}

int16_t KeyReader::MinutesLeft(const DoorInfo& info) const {
  return time_limit_.MinutesLeft(info.StartMinutes, ElapsedSeconds(info));
}

bool KeyReader::LocalKeyPending() {
  if (pending_local_key_) return true;
  pending_local_key_ = PollLocalKey(services_.terminal, *services_.clock);
  return pending_local_key_.has_value();
}

bool KeyReader::RemoteKeyPending(Connection& caller) {
  return caller_keys_.Pending(caller, services_.clock->MonotonicMs());
}

bool KeyReader::KeyPending(Connection* caller) {
  last_from_ = Source::kNone;
  if (caller && RemoteKeyPending(*caller)) {
    last_from_ = Source::kCaller;
    return true;
  }
  if (LocalKeyPending()) {
    last_from_ = Source::kSysop;
    return true;
  }
  return false;
}

void KeyReader::BeginWait(const DoorInfo& info) {
  wait_start_minutes_ = MinutesLeft(info);
  scope_ = Scope::kCallerAndKeyboard;
}

bool KeyReader::IdlePastLimit(const DoorInfo& info) const {
  return scope_ == Scope::kCallerAndKeyboard &&
         wait_start_minutes_ - MinutesLeft(info) > info.InactivityLimit;
}

bool KeyReader::Found(Connection* caller) {
  if (scope_ == Scope::kCallerAndKeyboard) return KeyPending(caller);
  if (!LocalKeyPending()) return false;
  last_from_ = Source::kSysop;
  return true;
}

void KeyReader::Wait(Connection* caller) {
  std::array<int, 3> fds{-1, -1, TerminationSignalFd()};
  if (scope_ != Scope::kKeyboardOnly && caller && caller->Carrier()) fds[0] = caller->InputFd();
  const bool keyboard = services_.terminal != nullptr;
  if (keyboard) fds[1] = services_.terminal->InputFd();
  // Wake at the next clock second for the status line, or earlier when the
  // terminal must decide whether a held-back ESC stands alone.
  int64_t timeout_ms = 1000 - services_.clock->Now().hundredths * 10;
  if (keyboard) {
    int64_t escape_deadline = services_.terminal->PendingEscapeDeadline();
    if (escape_deadline >= 0 && escape_deadline < timeout_ms) timeout_ms = escape_deadline;
  }
  // Or when the caller's unfinished sequence is to be dropped.
  if (fds[0] >= 0) timeout_ms = caller_keys_.SequenceWait(timeout_ms, services_.clock->MonotonicMs());
  if (timeout_ms < 1) timeout_ms = 1;
  services_.clock->WaitForInput(fds, timeout_ms);
}

Key KeyReader::TakeFound() {
  if (last_from_ == Source::kCaller) return caller_keys_.Take();
  Key local = *pending_local_key_;
  pending_local_key_.reset();
  return local;
}

}  // namespace kw
