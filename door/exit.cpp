// DoorExit: the one way the door layer ends a run.
#include <array>
#include <string_view>

#include "door/door.h"
#include "platform/end_steps.h"
#include "ui/local_writer.h"

namespace kw {

namespace {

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

void Door::DoorExit(int code) {
  DoorClearScreen();
  DoorColor(7, 0);
  // The banner is for the local screen alone.
  LocalWriter local(screen_, services_.terminal);
  for (std::string_view line : kCreditBanner) local.Line(line);
  FlushOutput();
  // The end steps (the module's exit hook first) run where this is caught.
  throw ProgramEnd{code};
}

}  // namespace kw
