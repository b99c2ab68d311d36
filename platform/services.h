// The services a run is given: time, randomness, the caller's connection, the
// local terminal, the file system root and the command line. The real program
// passes the real ones; tests pass virtual time, scripted keys and recording
// connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/caller_line.h"
#include "platform/connection.h"
#include "platform/local_terminal.h"
#include "platform/random.h"

namespace kw {

struct Services {
  Clock* clock = nullptr;
  RandomSource* random = nullptr;
  LocalTerminal* terminal = nullptr;
  // Makes the caller link when the door opens it, for the line the door's
  // settings name (never CallerArrival::kNone). The real one is
  // OpenCallerLink; tests return a scripted connection.
  std::function<std::unique_ptr<Connection>(const CallerLine& line)> open_connection;
  // The directory the program runs in (door settings, drop-file config,
  // local.ans, ANGEL.DMP); relative names resolve against it. Ends in '/'.
  std::string current_dir;
  // The running executable's full path (from /proc/self/exe).
  std::string program_path;
  // Command-line parameters after the program name.
  std::vector<std::string> args;
  // TEST-ONLY: the longest a door pause may last, in milliseconds; negative
  // (the default) leaves every pause as long as it is asked. The soak test
  // sets it through KELWICK_TEST_PAUSE_MS so thousands of visits fit in
  // minutes. Lock waits and the stale-lock limit never go through it.
  int64_t test_pause_cap_ms = -1;
  // KELWICK_CONSOLE_GROUP=1: besides the node's own user and root, the
  // module directory's group may attach a console to the node.
  bool console_admits_group = false;
};

}  // namespace kw
