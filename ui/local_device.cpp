#include "ui/local_device.h"

#include "platform/signals.h"
#include "ui/local_keys.h"

namespace kw {

void LocalDevice::Color(int foreground, int background) {
  Foreground(foreground);
  Background(background);
}

bool LocalDevice::KeyPending() {
  if (!held_) held_ = PollLocalKey(terminal_, clock_);
  return held_.has_value();
}

Key LocalDevice::ReadKey() {
  Present();
  // A stop asked for by the board or the system comes before a held key;
  // the wait ends the run for it.
  if (held_ && !TerminationRequested()) {
    Key key = *held_;
    held_.reset();
    return key;
  }
  return WaitLocalKey(terminal_, clock_);
}

void LocalDevice::Pause(int milliseconds) {
  Present();
  clock_.SleepMs(milliseconds);
}

}  // namespace kw
