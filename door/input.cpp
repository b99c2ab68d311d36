// The door's key wait: it drives the key reader (key_reader.h), refreshes
// the status line, carries out the sysop's function keys and ends a wait
// (time limit, inactivity, lost carrier, a termination signal).
#include <algorithm>
#include <array>

#include "door/door.h"
#include "door/sysop_keys.h"
#include "platform/signals.h"

namespace kw {

int32_t Door::ElapsedSeconds() { return key_reader_.ElapsedSeconds(info_); }

int16_t Door::MinutesLeft() { return key_reader_.MinutesLeft(info_); }

Connection* Door::CallerWhoseKeysCount() {
  return !info_.LocalMode && connection_ ? connection_.get() : nullptr;
}

bool Door::DoorKeyPending() { return key_reader_.KeyPending(CallerWhoseKeysCount()); }

void Door::EndRunIfCallerGone() {
  // A signal from the board (hang-up, shutdown) ends the run at once; the
  // end steps still save the records.
  if (TerminationRequested()) exit_.Terminated();
  if (info_.LocalMode || !connection_) return;
  // Reading notices an end of file; keys typed before it still count.
  if (key_reader_.RemoteKeyPending(*connection_)) return;
  // Nobody is left to press a key: end as the inactivity limit would,
  // without waiting it out.
  if (!connection_->Carrier()) exit_.CallerGone();
}

std::optional<Key> Door::ActOnLocalKey(Key key) {
  const SysopKeyAction action =
      SysopKeyActionOf(key, chat_.Active() ? SysopKeyWait::kChat : SysopKeyWait::kModule);
  switch (action.kind) {
    case SysopKeyAction::Kind::kShowPage:
      status_line_.Show(action.page);
      return std::nullopt;
    case SysopKeyAction::Kind::kChat:
      chat_.Run(info_, services_.current_dir);
      return std::nullopt;
    case SysopKeyAction::Kind::kGiveTime:
      key_reader_.time_limit().Give();
      return std::nullopt;
    case SysopKeyAction::Kind::kTakeTime: {
      const TimeLimit::Taken taken = key_reader_.time_limit().Take(info_.StartMinutes);
      info_.StartMinutes = taken.start_minutes;
      if (taken.ends_visit) exit_.TimeTakenAway();
      return std::nullopt;
    }
    case SysopKeyAction::Kind::kEndVisit:
      exit_.EndedBySysop();
    case SysopKeyAction::Kind::kPassOn:
      return key;
    case SysopKeyAction::Kind::kIgnore:
      return std::nullopt;
  }
  return std::nullopt;
}

Key Door::DoorReadKey() {
  // A write error (the caller gone) shows up here, before any waiting.
  FlushOutput();
  for (;;) {
    key_reader_.BeginWait(info_);
    for (;;) {
      EndRunIfCallerGone();
      const bool idle = key_reader_.IdlePastLimit(info_);
      StatusLine();
      if (idle) {
        if (!chat_.Active()) exit_.Idle();
        // In a chat the idle limit does not end the run; the wait goes on
        // at the sysop's keyboard alone.
        key_reader_.KeyboardOnly();
      }
      if (key_reader_.Found(CallerWhoseKeysCount())) break;
      FlushOutput();
      key_reader_.Wait(CallerWhoseKeysCount());
    }
    const bool from_caller = key_reader_.LastFrom() == KeyReader::Source::kCaller;
    const Key found = key_reader_.TakeFound();
    std::optional<Key> key = from_caller ? found : ActOnLocalKey(found);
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
  LocalTerminal* terminal = services_.terminal;
  if (!terminal || terminal->ServiceFd() < 0) {
    services_.clock->SleepMs(length);
    return;
  }
  // A console watching the node is served through the pause; its keys wait
  // for the next key wait.
  const int64_t end = services_.clock->MonotonicMs() + length;
  for (;;) {
    const int64_t now = services_.clock->MonotonicMs();
    if (now >= end || TerminationRequested()) return;
    int64_t wait = end - now;
    const int64_t again = terminal->Serve(now);
    if (again >= 0) wait = std::clamp<int64_t>(again, 1, wait);
    const std::array<int, 2> fds{terminal->ServiceFd(), TerminationSignalFd()};
    services_.clock->WaitForInput(fds, wait);
  }
}

void Door::RefreshStatus() { StatusLine(); }

}  // namespace kw
