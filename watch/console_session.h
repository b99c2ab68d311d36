// The sysop's console at work: a ConsoleClient between the node's socket and
// the sysop's terminal. One wait covers the socket, the keyboard and the
// termination signal; between waits it reads what the node sent, takes the
// sysop's keys, writes what the node is owed (never blocking on a node that
// does not read) and draws the picture, only its changed cells.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "watch/console_client.h"

namespace kw::watch {

// A node that says nothing this long after the connection is not serving
// consoles (wedged, or not this program).
inline constexpr int64_t kHelloWaitMs = 5000;
// After Ctrl-] the goodbye gets this long to reach a node slow to read.
inline constexpr int64_t kGoodbyeWaitMs = 1000;

struct ConsoleEnd {
  enum class How {
    kDetached,    // Ctrl-], or the sysop's terminal went away
    kNodeEnded,   // the node closed its end
    kNoAnswer,    // no hello within kHelloWaitMs
    kBroken,      // the node sent garbage
    kTerminated,  // SIGTERM or SIGHUP reached the console
  };
  How how;
  std::string line;  // what to tell the sysop
};

// Watches the node on `socket` (connected) until one of the ends above; the
// picture is drawn into `screen` and presented on `terminal`.
ConsoleEnd RunConsole(Descriptor socket, LocalTerminal& terminal, LocalScreen& screen,
                      Clock& clock);

}  // namespace kw::watch
