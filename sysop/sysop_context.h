// What the sysop commands and the program entry's local screens work on: the
// local screen and keyboard, time, and where the program and the sysop are.
// Nothing of the door: the commands never open a caller's connection.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "ui/dialogs.h"
#include "ui/local_device.h"

namespace kw {

struct SysopContext {
  LocalScreen& screen;
  LocalTerminal* terminal;  // nullptr: no terminal shows the screen
  Clock& clock;
  const std::string& program_dir;   // the running program's directory, ending in '/'
  const std::string& program_path;  // the running program's full path
  const std::string& current_dir;   // where the sysop started it, ending in '/'
  const std::string& module_title;  // ModuleTitle, colour codes and version
};

// A command's dialogs on the local screen.
class SysopSession {
 public:
  explicit SysopSession(const SysopContext& context)
      : context(context),
        device(context.screen, context.terminal, context.clock),
        dialogs(device) {}

  // A path as the sysop typed it or a file holds it, made absolute against
  // the directory the sysop started the program in.
  std::string OnDisk(const std::string& path) const;
  // Presents the screen, then waits.
  void Pause(int milliseconds) { device.Pause(milliseconds); }
  // A message box that ends the command on an error the sysop is told of:
  // the box, its text also in the board's log when standard error goes to
  // one, a wait of `pause_ms`, then the end of the run with exit code 2.
  [[noreturn]] void EndOnError(const std::string& title, const std::string& text,
                               int pause_ms = 0);

  const SysopContext& context;
  LocalDevice device;
  Dialogs dialogs;
};

// The dialog commands need a terminal to show their questions on. Started
// without one (standard input or output not a terminal), the command says so
// on standard error and ends the run with exit code 2, changing nothing.
void RequireTerminal(const SysopContext& context, const std::string& word);

}  // namespace kw
