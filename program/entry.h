// The program entry's own screen and end step: the usage screen for a
// missing command word, drawn with the sysop's command table
// (sysop/commands.h), and ExitHook (the module's farewell, first of the end
// steps).
#pragma once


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

// The first end step. Outside module mode it stops the chain, so a sysop
// command's run ends without any other end step; in module mode it saves the
// host record, says farewell to the caller and hands on.
EndStepResult ExitHook(Run& run);

}  // namespace kw
