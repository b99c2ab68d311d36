#include "console/local_device.h"

#include <array>

#include "platform/end_steps.h"
#include "platform/signals.h"

namespace kw {

namespace {
constexpr int kBlack = 0;
}  // namespace

void LocalDevice::WriteLn(std::string_view text) {
  screen_.PutText(text);
  screen_.LineEnd();
}

void LocalDevice::WriteChar(char character) { screen_.PutByte(static_cast<uint8_t>(character)); }

// Clearing works in black, as the door's clear does.
void LocalDevice::ClearScreen() {
  screen_.SetBackground(kBlack);
  screen_.ClearWindow();
}

void LocalDevice::ClearEol() {
  screen_.SetBackground(kBlack);
  screen_.ClearToEndOfLine();
}

void LocalDevice::Background(int colour) {
  if (colour < 0 || colour > 7) return;
  screen_.SetBackground(colour);
}

void LocalDevice::Color(int foreground, int background) {
  Foreground(foreground);
  Background(background);
}

void LocalDevice::PollOnce() {
  if (!held_) held_ = terminal_.PollKey(clock_.MonotonicMs());
}

bool LocalDevice::KeyPending() {
  PollOnce();
  return held_.has_value();
}

Key LocalDevice::ReadKey() {
  Present();
  constexpr int64_t kIdleWaitMs = 60000;
  for (;;) {
    // The board or the system asked the program to stop: end the run
    // through the end steps, as the door's key waits do.
    if (TerminationRequested()) throw ProgramEnd{1};
    PollOnce();
    if (held_) {
      LocalKey key = *held_;
      held_.reset();
      return Key::FromLocal(key);
    }
    int fd = terminal_.InputFd();
    int64_t escape_deadline = terminal_.PendingEscapeDeadline();
    // No keyboard at all: waiting would hang the tool, so Enter is taken.
    if (fd < 0 && escape_deadline < 0) return keys::kEnter;
    std::array<int, 2> fds{fd, TerminationSignalFd()};
    clock_.WaitForInput(fds, escape_deadline >= 0 ? escape_deadline : kIdleWaitMs);
  }
}

void LocalDevice::Pause(int milliseconds) {
  Present();
  clock_.SleepMs(milliseconds);
}

}  // namespace kw
