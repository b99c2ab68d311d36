// KELWEDIT, the sysop's full-screen editor of the visitor database
// KELWPLAY.DAT, run beside the module on the same files. One concern a file:
//
//   editor.h/.cpp         the program: start, database check, credits, end
//   usage.cpp             the texts of --help and --version
//   editor_run.h          what one run works on
//   editor_config.*       KELWEDIT.CFG, asked for when missing
//   record_access.*       LoadCurrent, SaveCurrent, CountRecords, the search's batches
//   fields.*              the field table and FieldText
//   record_screen.*       DrawRecordScreen and the in-place value update
//   edit_loop.*           the record loop and paging
//   field_prompts.*       EditField and the player number key
//   search.*              SearchPlayer
//   new_day.*             NewDayForPlayer
#pragma once

#include <string>

#include "platform/services.h"

namespace kw {

// Runs the editor on the services; returns the exit code: 0 at its own
// ends, 1 when stopped by SIGTERM or SIGHUP, 2 without a terminal or after
// a failed file operation.
int RunEditor(Services& services);

// What `kelwedit --help` prints: the switch, the keys, the exit codes and
// the files, for a sysop at a Linux shell.
std::string EditorUsage();

// What `kelwedit --version` prints: one line with the module's version and
// the editor's own.
std::string EditorVersionLine();

}  // namespace kw
