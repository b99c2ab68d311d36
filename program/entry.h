// The program entry's own screen and end step: the usage screen for a
// missing command word, drawn with the sysop's command table
// (sysop/commands.h), and ExitHook (the module's farewell, first of the end
// steps). Also the texts of --help and --version, which main.cpp answers
// before the run starts.
#pragma once

#include <string>

#include "program/run.h"
#include "platform/end_steps.h"
#include "sysop/sysop_context.h"

namespace kw {

// What the sysop commands and the program entry's local screens work on
// (sysop/sysop_context.h), taken from the run: nothing of the door.
SysopContext SysopContextOf(Run& run);

// Shows the usage screen on the local screen, waits for one local key and
// pauses three seconds; the run then ends with exit code 0.
void UsageScreen(Run& run);

// What `kelwick --help` prints: the command words from the sysop's command
// table, the door's switches from its own table, the exit codes and where
// the files live, for a sysop at a Linux shell.
std::string LinuxUsage();

// What `kelwick --version` prints: one line with the module's version.
std::string VersionLine();

// The first end step. Outside module mode it stops the chain, so a sysop
// command's run ends without any other end step; in module mode it saves the
// host record, says farewell to the caller and hands on.
EndStepResult ExitHook(Run& run);

}  // namespace kw
