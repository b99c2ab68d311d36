// The door's endings and the credit banner.
#include "door/exit.h"

#include <array>
#include <string>
#include <string_view>

#include "door/door.h"
#include "platform/end_steps.h"
#include "ui/local_writer.h"

namespace kw {

namespace {

constexpr std::string_view kTimeExpiredText = "( *** User Time limit Has Expired *** )";

// Shown to the sysop only; the caller's screen is already clear.
constexpr std::array<std::string_view, 6> kCreditBanner{
    "Thank you for using Kelwick Door Services!",
    "Kelwick Door Services, the door layer of Kelwick's House",
    "Written by the Kelwick's House developers",
    "with thanks to the sysops who tried it on their boards",
    "Version 4.30",
    "Built for Linux",
};

}  // namespace

void Exit::End(int code) {
  Note(DoorEnding::kEnd);
  door_.DoorClearScreen();
  door_.DoorColor(7, 0);
  // The banner is for the local screen alone.
  LocalWriter local(door_.screen(), door_.services().terminal);
  for (std::string_view line : kCreditBanner) local.Line(line);
  door_.FlushOutput();
  // The end steps (the module's exit hook first) run where this is caught.
  throw ProgramEnd{code};
}

void Exit::TimeUp() {
  Note(DoorEnding::kTimeUp);
  door_.DoorWriteLn(kTimeExpiredText);
  door_.DoorNewLine();
  End(1);
}

void Exit::TimeTakenAway() {
  Note(DoorEnding::kTimeTakenAway);
  door_.DoorWrite(std::string(kTimeExpiredText) + "\n\r");
  door_.DoorNewLine();
  End(1);
}

void Exit::Idle() {
  Note(DoorEnding::kIdle);
  IdleEnd();
}

void Exit::CallerGone() {
  Note(DoorEnding::kCallerGone);
  IdleEnd();
}

void Exit::IdleEnd() {
  door_.DoorNewLine();
  door_.DoorForeground(12);
  door_.DoorWriteLn(Door::DoorCenterText("User KeyBoard Input Time Has Been Exceeded!!!"));
  door_.DoorWriteLn(Door::DoorCenterText("Exiting Program!"));
  door_.DoorPause(2000);
  door_.DoorNewLine();
  End(1);
}

void Exit::EndedBySysop() {
  Note(DoorEnding::kSysop);
  door_.DoorWriteLines(2);
  door_.DoorWrite("Sorry, the SYSOP has terminated " + door_.info().ProgramName + "!\n\r");
  door_.DoorPause(1000);
  End(1);
}

void Exit::Terminated() {
  Note(DoorEnding::kSignal);
  End(1);
}

void Door::DoorExit(int code) { exit_.End(code); }

}  // namespace kw
