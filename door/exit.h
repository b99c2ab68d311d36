// Exit: the door's side of the end of a run. Each ending the door forces
// (the caller's time used up or taken away, the idle limit, the sysop's F10)
// tells the caller here and goes on to End, the one way the door ends a
// run: the screen cleared, the credit banner for the sysop, the last output
// handed to the caller, and ProgramEnd thrown; the end steps run where that
// is caught. It keeps no state of its own.
#pragma once

namespace kw {

class Door;

class Exit {
 public:
  explicit Exit(Door& door) : door_(door) {}

  [[noreturn]] void End(int code);
  // The caller's time is used up (the status line found it at a refresh).
  [[noreturn]] void TimeUp();
  // F8 took the caller's last minutes.
  [[noreturn]] void TimeTakenAway();
  // Nobody pressed a key for longer than the inactivity limit, or nobody
  // is left to press one.
  [[noreturn]] void Idle();
  // F10: the sysop ends the visit.
  [[noreturn]] void EndedBySysop();

 private:
  Door& door_;
};

}  // namespace kw
