// Keys from the local keyboard alone: the sysop's keys of the tools, the
// editor and the door's own local prompts (usage screen, start-up errors).
#pragma once

#include <optional>

#include "console/key.h"
#include "platform/clock.h"
#include "platform/local_terminal.h"

namespace kw {

// A key that has arrived, without waiting; nothing without a terminal.
std::optional<Key> PollLocalKey(LocalTerminal* terminal, Clock& clock);

// Waits for one key, blocking on the keyboard's descriptor (no time limit).
// A termination signal (SIGTERM, SIGHUP) ends the run through the end steps
// (throws ProgramEnd{1}); with no keyboard at all the wait is Enter, since
// nobody could end it.
Key WaitLocalKey(LocalTerminal* terminal, Clock& clock);

}  // namespace kw
