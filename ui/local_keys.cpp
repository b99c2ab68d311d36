#include "ui/local_keys.h"

#include <array>

#include "platform/end_steps.h"
#include "platform/signals.h"

namespace kw {

std::optional<Key> PollLocalKey(LocalTerminal* terminal, Clock& clock) {
  if (!terminal) return std::nullopt;
  std::optional<LocalKey> key = terminal->PollKey(clock.MonotonicMs());
  if (!key) return std::nullopt;
  return Key::FromLocal(*key);
}

Key WaitLocalKey(LocalTerminal* terminal, Clock& clock) {
  if (!terminal) return keys::kEnter;
  // The terminal's descriptor wakes the wait as soon as a key arrives; a
  // held-back ESC shortens it so a lone ESC is decided in time.
  constexpr int64_t kIdleWaitMs = 60000;
  for (;;) {
    if (TerminationRequested()) throw ProgramEnd{1};
    if (std::optional<Key> key = PollLocalKey(terminal, clock)) return *key;
    const int fd = terminal->InputFd();
    const int64_t escape_deadline = terminal->PendingEscapeDeadline();
    if (fd < 0 && escape_deadline < 0) return keys::kEnter;
    std::array<int, 2> fds{fd, TerminationSignalFd()};
    clock.WaitForInput(fds, escape_deadline >= 0 ? escape_deadline : kIdleWaitMs);
  }
}

}  // namespace kw
