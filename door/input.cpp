// Key waits: the time left, the caller's and the sysop's keys (the caller's
// escape sequences read whole), the sysop's function keys and the endings of
// a wait (time limit, inactivity, lost carrier, a termination signal).
#include <algorithm>
#include <array>

#include "door/door.h"
#include "door/time_left.h"
#include "platform/signals.h"
#include "ui/local_keys.h"

namespace kw {
namespace {

constexpr const char* kTimeExpiredText = "( *** User Time limit Has Expired *** )";

}  // namespace

int32_t Door::ElapsedSeconds() { return SecondsSince(info_.StartTime, services_.clock->Now()); }

int16_t Door::MinutesLeft() {
  return time_limit_.MinutesLeft(info_.StartMinutes, ElapsedSeconds());
}

bool Door::LocalKeyPending() {
  if (pending_local_key_) return true;
  pending_local_key_ = PollLocalKey(services_.terminal, *services_.clock);
  return pending_local_key_.has_value();
}

bool Door::DoorKeyPending() {
  last_key_from_ = KeySource::kNone;
  // The caller's key goes first.
  if (!info_.LocalMode && connection_ && RemoteKeyPending()) {
    last_key_from_ = KeySource::kCaller;
    return true;
  }
  if (LocalKeyPending()) {
    last_key_from_ = KeySource::kSysop;
    return true;
  }
  return false;
}

void Door::WaitForInputOrNextSecond(WaitScope scope) {
  FlushOutput();
  std::array<int, 3> fds{-1, -1, TerminationSignalFd()};
  if (scope != WaitScope::kKeyboardOnly && !info_.LocalMode && connection_ &&
      connection_->Carrier())
    fds[0] = connection_->InputFd();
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

void Door::EndRunIfCallerGone() {
  // A signal from the board (hang-up, shutdown) ends the run at once; the
  // end steps still save the records.
  if (TerminationRequested()) DoorExit(1);
  if (info_.LocalMode || !connection_) return;
  // Reading notices an end of file; keys typed before it still count.
  if (RemoteKeyPending()) return;
  // Nobody is left to press a key: end as the inactivity limit would,
  // without waiting it out.
  if (!connection_->Carrier()) InactivityExit();
}

bool Door::RemoteKeyPending() {
  return caller_keys_.Pending(*connection_, services_.clock->MonotonicMs());
}

std::optional<Key> Door::ActOnLocalKey(Key key) {
  if (key.IsCharacter()) {
    // ESC is never a key of the module; in a chat it is the sysop's way out.
    if (key == keys::kEscape && !chat_.Active()) return std::nullopt;
    return key;
  }
  switch (key.scan_code()) {
    case scan::Function(1):
      status_line_.ToggleHelp();
      return std::nullopt;
    case scan::Function(2):
      status_line_.Request(StatusPageRequest::kPage2);
      return std::nullopt;
    case scan::Function(3):
      status_line_.Request(StatusPageRequest::kPage3);
      return std::nullopt;
    case scan::Function(4):
      status_line_.Request(StatusPageRequest::kPage4);
      return std::nullopt;
    case scan::Function(5):
      SysopChat();
      return std::nullopt;
    case scan::Function(7):
      time_limit_.Give();
      return std::nullopt;
    case scan::Function(8):
      if (time_limit_.TakingEnds(info_.StartMinutes)) {
        info_.StartMinutes = 0;
        DoorWrite(std::string(kTimeExpiredText) + "\n\r");
        DoorNewLine();
        DoorExit(1);
      }
      time_limit_.Take();
      return std::nullopt;
    case scan::Function(10):
      DoorWriteLines(2);
      DoorWrite("Sorry, the SYSOP has terminated " + info_.ProgramName + "!\n\r");
      DoorPause(1000);
      DoorExit(1);
    default:
      // The cursor keys come back; F6, F9 and every other extended key do nothing.
      if (key.IsCursorKey()) return key;
      return std::nullopt;
  }
}

Key Door::DoorReadKey() {
  // A write error (the caller gone) shows up here, before any waiting.
  FlushOutput();
  for (;;) {
    const int16_t start = MinutesLeft();
    WaitScope scope = WaitScope::kCallerAndKeyboard;
    for (;;) {
      EndRunIfCallerGone();
      const int16_t now = MinutesLeft();
      StatusLine(info_.StatusStyle);
      if (scope == WaitScope::kCallerAndKeyboard && start - now > info_.InactivityLimit) {
        if (!chat_.Active()) InactivityExit();
        // In a chat the idle limit does not end the run; the wait goes on
        // at the sysop's keyboard alone.
        scope = WaitScope::kKeyboardOnly;
      }
      if (scope == WaitScope::kKeyboardOnly) {
        if (LocalKeyPending()) {
          last_key_from_ = KeySource::kSysop;
          break;
        }
      } else if (DoorKeyPending()) {
        break;
      }
      WaitForInputOrNextSecond(scope);
    }
    std::optional<Key> key;
    if (last_key_from_ == KeySource::kCaller) {
      key = caller_keys_.Take();
    } else {
      Key local = *pending_local_key_;
      pending_local_key_.reset();
      key = ActOnLocalKey(local);
    }
    if (key) return *key;
  }
}

void Door::DoorPause(int milliseconds) {
  FlushOutput();
  // The board wants the node back: the records must reach the disk before
  // it stops asking.
  if (TerminationRequested()) return;
  if (!info_.LocalMode && connection_) {
    connection_->InputPending();  // notices a hang-up; keys stay queued
    if (!connection_->Carrier()) return;  // nobody is there to see the pause
  }
  int64_t length = milliseconds;
  // Test-only cap (off unless the soak test sets it).
  if (services_.test_pause_cap_ms >= 0) length = std::min(length, services_.test_pause_cap_ms);
  services_.clock->SleepMs(length);
}

void Door::InactivityExit() {
  DoorNewLine();
  DoorForeground(12);
  DoorWriteLn(DoorCenterText("User KeyBoard Input Time Has Been Exceeded!!!"));
  DoorWriteLn(DoorCenterText("Exiting Program!"));
  DoorPause(2000);
  DoorNewLine();
  DoorExit(1);
}

void Door::RefreshStatus() { StatusLine(info_.StatusStyle); }

}  // namespace kw
