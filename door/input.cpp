// Placeholder key input until the key-wait layer lands.
#include "door/door.h"

namespace kw {

int16_t Door::MinutesLeft() { return static_cast<int16_t>(info_.StartMinutes + info_.TimeAdjust); }
bool Door::DoorKeyPending() { return false; }
int Door::DoorReadKey() { return 13; }
void Door::StatusLine(int) {}
void Door::DoorPause(int milliseconds) {
  FlushOutput();
  services_.clock->SleepMs(milliseconds);
}
void Door::InactivityExit() { DoorExit(1); }
void Door::SysopChat() {}
void Door::RefreshStatus() { StatusLine(info_.StatusStyle); }

}  // namespace kw
