// Exit: the door's side of the end of a run. Each ending the door forces
// (the caller's time used up or taken away, the idle limit, the sysop's F10)
// tells the caller here and goes on to End, the one way the door ends a
// run: the screen cleared, the credit banner for the sysop, the last output
// handed to the caller, and ProgramEnd thrown; the end steps run where that
// is caught. It keeps which ending came first, for the run's record of how
// the visit ended; a later one (an exit asked for inside an end step) does
// not change it.
#pragma once

namespace kw {

class Door;

// Which way the door ended the run; kEnd is an End asked for by the program
// (its own endings), kNone a run the door has not ended.
enum class DoorEnding { kNone, kEnd, kTimeUp, kTimeTakenAway, kIdle, kCallerGone, kSysop, kSignal };

class Exit {
 public:
  explicit Exit(Door& door) : door_(door) {}

  [[noreturn]] void End(int code);
  // The caller's time is used up (the status line found it at a refresh).
  [[noreturn]] void TimeUp();
  // F8 took the caller's last minutes.
  [[noreturn]] void TimeTakenAway();
  // Nobody pressed a key for longer than the inactivity limit.
  [[noreturn]] void Idle();
  // Nobody is left to press one (carrier lost): as Idle, without waiting
  // the limit out.
  [[noreturn]] void CallerGone();
  // F10: the sysop ends the visit.
  [[noreturn]] void EndedBySysop();
  // SIGTERM or SIGHUP from the board.
  [[noreturn]] void Terminated();

  DoorEnding ending() const { return ending_; }

 private:
  void Note(DoorEnding ending) {
    if (ending_ == DoorEnding::kNone) ending_ = ending;
  }
  [[noreturn]] void IdleEnd();

  Door& door_;
  DoorEnding ending_ = DoorEnding::kNone;
};

}  // namespace kw
