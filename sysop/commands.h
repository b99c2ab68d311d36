// The sysop's dialog commands, one file each, and what they share:
//
//   install.cpp          INSTALL: hooks the module into the host game, writes KELWICK4.DAT
//   reconfigure.cpp      CONFIG: new names and visit limit in KELWICK4.DAT
//   remove.cpp           REMOVE: takes the module's entries out of the host's list
//   clean_up.cpp         the data-file clean-up questions that follow REMOVE
//   command_helpers.*    texts, locked appends, the module list's entry, the news notices
//   sysop_context.*      what a command works on, and its dialogs
//   config_file.*        KELWICK4.DAT, shared with the visit
//   news_file.*          LOGNOW.TXT's name and header, shared with the visit
//   usage_report.*       the usage reports and REPORT
//
// Each runs on the local screen with the dialogs of ui/; started without a
// terminal it changes nothing and ends the run with exit code 2.
#pragma once

#include <string>

#include "sysop/sysop_context.h"

namespace kw {

void InstallCommand(const SysopContext& context);
void ConfigCommand(const SysopContext& context);
void RemoveCommand(const SysopContext& context);

// ---- The steps behind them ----

void InstallModule(SysopSession& session);
void ReconfigureModule(SysopSession& session);

// The module-directory files the clean-up asks about, and the directory the
// editor's KELWEDIT.CFG is looked for in.
struct RemovedModuleFiles {
  std::string igm_dir;      // the module directory, as on disk
  std::string editor_dir;   // the sysop's current directory
  std::string module_list;  // the host's module list on disk; "" when unknown
};
// The files named from KELWICK4.DAT in the program directory (or the program
// directory itself when there is none), for a clean-up after a declined
// REMOVE.
RemovedModuleFiles ModuleFilesFromConfig(SysopSession& session);

// Unhooks the module; ends the run (exit code 2 after 3 seconds) when the
// program directory holds no KELWICK4.DAT. Returns the files to clean up.
RemovedModuleFiles RemoveModule(SysopSession& session);
// Takes every entry of the program at `program_path` out of the module list,
// keeping every other line in its order; `work_file` holds the kept lines on
// the way.
void RemoveHostEntry(const std::string& list_name, const std::string& work_file,
                     const std::string& program_path, Clock& clock);
void CleanUpDataFiles(SysopSession& session, const RemovedModuleFiles& files);

}  // namespace kw
