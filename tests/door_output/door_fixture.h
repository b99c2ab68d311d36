// A Door on virtual time with a recording caller connection and a scripted
// local terminal, for tests of what reaches the caller and the local screen.
#pragma once

#include <memory>
#include <string>

#include "door/door.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "tests/harness/harness.h"

namespace kw {

struct DoorFixture {
  explicit DoorFixture(TerminalMode mode = TerminalMode::kDetached) : terminal(clock, mode) {
    services.clock = &clock;
    services.random = &random;
    services.terminal = &terminal;
    services.current_dir = "./";
    services.open_connection = [this](const CallerLine&) {
      auto connection = std::make_unique<ScriptedConnection>(clock);
      caller = connection.get();
      return connection;
    };
    door = std::make_unique<Door>(services, screen);
    // What a start-up leaves behind that a key wait relies on: an hour left
    // and the usual idle limit.
    DoorInfo& info = door->info();
    CalendarTime now = clock.Now();
    info.StartTime = {now.hour, now.minute, now.second};
    info.StartMinutes = 60;
    info.MinMinutes = 1;
    info.InactivityLimit = 4;
    door->OpenConnection();
  }

  // Bytes that reached the caller since the last call (output is flushed).
  std::string Sent() {
    door->FlushOutput();
    std::string all = caller->Output();
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }

  VirtualClock clock;
  ScriptedRandom random;
  ScriptedTerminal terminal;
  Services services;
  LocalScreen screen;
  ScriptedConnection* caller = nullptr;
  std::unique_ptr<Door> door;

 private:
  size_t seen_ = 0;
};

}  // namespace kw
