// The program entry's own screens and end step: the usage screen for a
// missing command word, ExitHook (the module's farewell, first of the end
// steps), the local-screen file viewer of the report command, and the table
// of sysop command words.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "module/run.h"
#include "platform/end_steps.h"
#include "sysop/sysop_context.h"

namespace kw {

// What the sysop commands and the program entry's local screens work on
// (sysop/sysop_context.h), taken from the run: nothing of the door.
SysopContext SysopContextOf(Run& run);

// Shows the usage screen on the local screen, waits for one local key, pauses
// three seconds and ends the run with exit code 0 (throws ProgramEnd).
[[noreturn]] void UsageScreen(Run& run);

// The first end step. Outside module mode it stops the chain, so a sysop
// command's run ends without any other end step; in module mode it saves the
// host record, says farewell to the caller and hands on.
EndStepResult ExitHook(Run& run);

// Shows a text file on the local screen only, page by page (22 lines, then
// 20 a page), colour codes removed, waiting for a local key between pages.
void FileViewer(const SysopContext& context, const std::string& name);

// A sysop command chosen by the first command-line word.
struct SysopCommand {
  std::string_view word;  // upper case
  void (*run)(const SysopContext&);
  int pause_after_ms;  // pause before the run ends with exit code 0
};

// The words in the order they are compared.
std::span<const SysopCommand> SysopCommands();

// The command for a first word, compared upper-cased; nullptr means module
// mode.
const SysopCommand* FindSysopCommand(std::string_view first_word);

}  // namespace kw
