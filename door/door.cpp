// The Door object itself: construction, the byte path to the caller and the
// local screen, flushing, and the sysop's own messages and key.
#include "door/door.h"
#include "platform/end_steps.h"
#include "platform/signals.h"

#include <array>

namespace kw {

Door::Door(Services& services, LocalScreen& screen) : services_(services), screen_(screen) {
  // The colours a fresh terminal shows; DoorStart sets them again.
  info_.CurrentFore = 15;
  info_.CurrentBack = 0;
}

Door::~Door() {
  // Whatever is still buffered goes out before the connection closes, and a
  // terminal connection gets its mode back.
  if (connection_) {
    connection_->Flush();
    connection_->Restore();
  }
}

void Door::OpenConnection() {
  if (services_.open_connection) connection_ = services_.open_connection(info_.SocketHandle);
}

void Door::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  screen_.Render(bytes);
  if (!info_.LocalMode && connection_) connection_->Send(bytes);
}

void Door::FlushOutput() {
  if (services_.terminal) services_.terminal->Present(screen_);
  if (connection_) connection_->Flush();
}

void Door::LocalMessage(std::string_view line) {
  screen_.PutText(line);
  screen_.LineEnd();
  if (services_.terminal) services_.terminal->ReportToSysop(line);
}

Key Door::WaitLocalKey() {
  FlushOutput();
  LocalTerminal* terminal = services_.terminal;
  if (!terminal) return keys::kEnter;
  // The terminal's descriptor wakes the wait as soon as a key arrives; a
  // held-back ESC shortens it so a lone ESC is decided in time.
  constexpr int64_t kIdleWaitMs = 60000;
  for (;;) {
    // The board asked the node to stop: end the run through the end steps.
    if (TerminationRequested()) throw ProgramEnd{1};
    if (auto key = terminal->PollKey(services_.clock->MonotonicMs())) return Key::FromLocal(*key);
    int fd = terminal->InputFd();
    int64_t escape_deadline = terminal->PendingEscapeDeadline();
    // Nobody can press a key: waiting would hang the run.
    if (fd < 0 && escape_deadline < 0) return keys::kEnter;
    int64_t timeout = escape_deadline >= 0 ? escape_deadline : kIdleWaitMs;
    std::array<int, 2> fds{fd, TerminationSignalFd()};
    services_.clock->WaitForInput(fds, timeout);
  }
}

}  // namespace kw
