// A Door ready for DoorStart: virtual time, a scripted local terminal, a
// temporary current directory for the settings and drop files, and a record
// of the connection the door opens.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/end_steps.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "tests/harness/harness.h"
#include "tests/harness/run_in_process.h"

namespace kw {

struct StartFixture {
  explicit StartFixture(std::vector<std::string> args, TerminalMode mode = TerminalMode::kDetached)
      : terminal(clock, mode) {
    services.clock = &clock;
    services.random = &random;
    services.terminal = &terminal;
    services.current_dir = directory.path();
    services.args = std::move(args);
    services.open_connection = [this](const CallerLine& line) -> std::unique_ptr<Connection> {
      opened_socket = line.socket_fd;
      auto connection = std::make_unique<ScriptedConnection>(clock);
      caller = connection.get();
      if (script_caller) script_caller(*connection);
      return connection;
    };
    door = std::make_unique<Door>(services, screen);
  }

  // Runs DoorStart, `between_phases` (the module's hand-off reader, when set)
  // between its two phases: the exit code when it ended the program, nullopt
  // when it returned with the run going on.
  std::optional<int> Start() {
    try {
      if (between_phases) {
        door->DoorStartBegin();
        between_phases(*door);
        door->DoorStartFinish();
      } else {
        door->DoorStart();
      }
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  std::function<void(Door&)> between_phases;

  DoorInfo& info() { return door->info(); }
  bool ScreenShows(const std::string& text) const {
    return screen.Picture().find(text) != std::string::npos;
  }

  VirtualClock clock;
  ScriptedRandom random;
  ScriptedTerminal terminal;
  TemporaryDirectory directory;
  Services services;
  LocalScreen screen;
  std::unique_ptr<Door> door;
  ScriptedConnection* caller = nullptr;
  // Called on the caller's connection when the door opens it (script input).
  std::function<void(ScriptedConnection&)> script_caller;
  std::optional<int> opened_socket;  // set when the door opened a connection
};

}  // namespace kw
