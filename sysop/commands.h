// The sysop's command words as one table, the commands one file each, and
// what they share:
//
//   commands.cpp         the table below, its look-up and the run of a command
//   install.cpp          INSTALL: hooks the module into the host game, writes KELWICK4.DAT
//   reconfigure.cpp      CONFIG: new names and visit limit in KELWICK4.DAT
//   remove.cpp           REMOVE: takes the module's entries out of the host's list
//   clean_up.cpp         the data-file clean-up questions that follow REMOVE
//   report.cpp           REPORT: writes the usage report file and shows it
//   watch.cpp            WATCH: the sysop's console on a running node's screen and keys
//   nodes.cpp            NODES: the running nodes, a plain line each
//   check.cpp            CHECK: reads every file the module uses and says what is wrong
//   file_viewer.*        the local screen's pager for a text file (REPORT's)
//   command_helpers.*    texts, locked appends, the module list's entry, the settings
//                        questions of INSTALL and CONFIG, the news notices
//   options.*            INSTALL, CONFIG and REMOVE answered by command-line options
//   sysop_context.*      what a command works on, how it ends, its dialogs
//                        and the opening of every dialog command
//
// The files the commands share with the visit (KELWICK4.DAT, LOGNOW.TXT, the
// usage reports) are gamefiles/'s.
//
// Each runs on the local screen and returns how it ended; the program entry
// ends the run with that exit code and draws its usage screen from the
// table. A dialog command started without a terminal changes nothing and
// ends the run with exit code 2, unless options after its word give its
// answers: it then runs without dialogs, in plain lines (sysop/options.h).
// CHECK and NODES write plain lines and need no terminal; WATCH needs one,
// whatever words follow it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "sysop/sysop_context.h"
#include "watch/node_list.h"
#include "watch/wire.h"

namespace kw {

// A sysop command chosen by the first command-line word.
struct SysopCommand {
  enum class Needs { kNothing, kTerminal };

  std::string_view word;   // upper case
  std::string_view usage;  // what the usage screen says it does
  std::string_view note;   // a line the usage screen adds below it, or ""
  Needs needs;             // kTerminal: its dialogs need one to be shown on
  CommandEnd (*run)(const SysopContext&);
  int pause_after_ms;  // once it is done (kDone), before the run ends
  // The usage screen lists the words of the DOS program only and stays as
  // sysops know it; a word added since is left to the program's help.
  enum class Listed { kOnUsageScreen, kNotOnUsageScreen };
  Listed listed = Listed::kOnUsageScreen;
};

// The words in the order they are compared and listed.
std::span<const SysopCommand> SysopCommands();

// The command for a first word, compared upper-cased; nullptr means module
// mode.
const SysopCommand* FindSysopCommand(std::string_view first_word);

// Runs the command and its pause. Needing a terminal for its dialogs and
// started without one (standard input or output not a terminal) and without
// options, it says so on standard error and ends with kEndedOnError,
// changing nothing. A command run from its options makes no pause.
CommandEnd RunSysopCommand(const SysopCommand& command, const SysopContext& context);
// What a command needing a terminal says and ends with when it has none.
CommandEnd RefuseWithoutTerminal(std::string_view word, const SysopContext& context);

// ---- The commands ----

CommandEnd InstallCommand(const SysopContext& context);
CommandEnd ConfigCommand(const SysopContext& context);
CommandEnd RemoveCommand(const SysopContext& context);
// Writes the report file, shows it, removes leftover locks; without a
// visitor database it says so and ends with kEndedOnError.
CommandEnd ReportCommand(const SysopContext& context);
// Reads every file the module uses, changing nothing, and prints one line
// per finding; kDone when all is well, kWarned for warnings, kEndedOnError
// for errors.
CommandEnd CheckCommand(const SysopContext& context);
// Attaches to the node the word after it names, or to the one node
// running; with none running, or several and no word, says so and ends
// with kNothingDone.
CommandEnd WatchCommand(const SysopContext& context);
// Lists the running nodes on standard output; always kDone.
CommandEnd NodesCommand(const SysopContext& context);

// ---- The steps behind them ----

// REPORT on a console of its own: the report file written and handed to
// `file_viewer`, the leftover locks removed.
using FileViewerFunction = std::function<void(const std::string& name)>;
CommandEnd WriteAndShowReport(Console& console, Clock& clock, const std::string& program_dir,
                              const FileViewerFunction& file_viewer);

CommandEnd InstallModule(SysopSession& session);
CommandEnd ReconfigureModule(SysopSession& session);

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
RemovedModuleFiles ModuleFilesFromConfig(const SysopContext& context);

// Unhooks the module and returns the files to clean up; nullopt when the
// program directory holds no KELWICK4.DAT (its error told, 3 seconds
// waited: the command ends with kEndedOnError).
std::optional<RemovedModuleFiles> RemoveModule(const SysopContext& context,
                                               SysopMessages& messages);
// Takes every entry of the program at `program_path` out of the module list,
// keeping every other line in its order; `work_file` holds the kept lines on
// the way.
void RemoveHostEntry(const std::string& list_name, const std::string& work_file,
                     const std::string& program_path, Clock& clock);
// The answers to the clean-up's questions, each given its box's title and
// text: whether to skip the clean-up, and for each file whether to delete it.
using YesNoAnswer = std::function<bool(const std::string& title, const std::string& question)>;
struct CleanUpAnswers {
  YesNoAnswer skip;
  YesNoAnswer delete_file;
};
// Asked in yes/no boxes.
CleanUpAnswers CleanUpAskedInDialogs(Dialogs& dialogs);
// Given by REMOVE's options: skipped with `keep_data`, else every file deleted.
CleanUpAnswers CleanUpAnsweredAtOnce(bool keep_data);
void CleanUpDataFiles(const SysopContext& context, SysopMessages& messages,
                      const RemovedModuleFiles& files, const CleanUpAnswers& answers);

// NODES's line of a node that answered; `since` is its start in local time.
std::string NodeLine(const watch::NodeSummary& node, const CalendarTime& since);
// The nodes as NODES lists them, the terminal given back to its own mode
// first: on standard output the line of each that answered or stayed silent
// ("No node is running." when none did), in the sysop's messages one of each
// that could not be asked.
void PrintNodes(const std::vector<watch::NodeAnswer>& answers, const SysopContext& context);

}  // namespace kw
