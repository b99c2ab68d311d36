// What the sysop commands and the program entry's local screens work on: the
// local screen and keyboard, time, and where the program and the sysop are.
// Nothing of the door: the commands never open a caller's connection.
#pragma once

#include <span>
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
  // The words after the command word: the answers of a command run without
  // its dialogs.
  std::span<const std::string> options = {};

  // A path as the sysop typed it or a file holds it, made absolute against
  // the directory the sysop started the program in.
  std::string OnDisk(const std::string& path) const;
};

// How a sysop command, or a step of one, ends: the run's exit code. A command
// returns it to the program entry, which ends the run with it; nothing of a
// command unwinds the run but a file error (FatalIoError) and a termination
// signal met in a key wait.
enum class CommandEnd {
  kDone = 0,          // finished, or cancelled by the sysop
  kWarned = 1,        // finished, having warned of something (CHECK)
  kNothingDone = 1,   // found nothing to act on and said so (WATCH with no node to watch)
  kEndedOnError = 2,  // ended on an error the sysop was told of
};
inline int ExitCodeOf(CommandEnd end) { return static_cast<int>(end); }

// How a command that changes the board tells the sysop what it did and why
// it stopped: in message boxes on the local screen when the sysop answers
// its dialogs (SysopSession), in plain lines when its options gave the
// answers (OptionMessages, sysop/options.h). The title and text are those
// of the dialog's box in both.
class SysopMessages {
 public:
  virtual ~SysopMessages() = default;
  // A notice the command goes on after.
  virtual void Tell(const std::string& title, const std::string& text) = 0;
  // An error that ends the command: told (in a box, its text also in the
  // board's log when standard error goes to one), then a wait of `pause_ms`
  // for the sysop to read it; returns kEndedOnError for the command to end
  // with.
  [[nodiscard]] virtual CommandEnd EndOnError(const std::string& title, const std::string& text,
                                              int pause_ms = 0) = 0;
  // A wait for the sysop to read what was told.
  virtual void Pause(int milliseconds) = 0;
};

// A command's dialogs on the local screen.
class SysopSession final : public SysopMessages {
 public:
  explicit SysopSession(const SysopContext& context)
      : context(context),
        device(context.screen, context.terminal, context.clock),
        dialogs(device) {}

  std::string OnDisk(const std::string& path) const { return context.OnDisk(path); }
  // A message box.
  void Tell(const std::string& title, const std::string& text) override;
  // Presents the screen, then waits.
  void Pause(int milliseconds) override { device.Pause(milliseconds); }
  [[nodiscard]] CommandEnd EndOnError(const std::string& title, const std::string& text,
                                      int pause_ms = 0) override;

  const SysopContext& context;
  LocalDevice device;
  Dialogs dialogs;
};

// The opening every dialog command shares, run by RunDialogCommand: the
// session, the screen cleared (INSTALL opens on the screen as it was), and
// the box "Okay to <verb> <module title> IGM?".
struct DialogCommand {
  enum class Clear { kNo, kFirst };
  Clear clear;
  const char* title;  // of the OK/Cancel box
  const char* verb;   // "install", "reconfigure", "remove"
  CommandEnd (*accepted)(SysopSession&);
  CommandEnd (*declined)(SysopSession&);  // nullptr: nothing more
};
CommandEnd RunDialogCommand(const SysopContext& context, const DialogCommand& command);

}  // namespace kw
