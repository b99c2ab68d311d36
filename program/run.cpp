#include "program/run.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "program/entry.h"
#include "module/hand_off.h"
#include "platform/files.h"
#include "sysop/commands.h"

namespace kw {
namespace {

// The initial steps of the program's units, in the order they run before the
// main sequence. The other units (runtime, local screen, door, visitor
// database, window toolkit, sysop commands) have nothing to prepare; one that
// gets a step takes its place in this order: the runtime, local screen and
// door before the console, the visitor database before the house, the window
// toolkit and the sysop commands after it. The window toolkit's end step is
// to run before the host interface's, so it would register with AddFirst.
struct StartStep {
  const char* unit;
  void (*start)(Run&);
};

constexpr StartStep kStartSteps[] = {
    {"console layer", [](Run& run) { run.console.ConsoleReset(); }},
    // Registers the host interface's end step.
    {"host interface", [](Run& run) { InstallHostInterface(run); }},
    // Registers the visit log's end step, after the host interface's.
    {"visit log", [](Run& run) { InstallVisitLog(run); }},
    // Every text of the house carries colour codes, from the first output on.
    {"house", [](Run& run) { run.console.SetBacktickCodesOn(true); }},
};

// The report of a fatal error: to standard error (when a caller holds
// standard output) and on the local screen; during a visit the caller sees it
// too. Written plainly, since a path may hold backticks or tildes.
void ReportFatalError(Run& run, const std::string& message) {
  if (run.ModuleMode) {
    run.door.DoorWriteLn(message);
    if (run.services.terminal) run.services.terminal->ReportToSysop(message);
  } else {
    run.door.LocalMessage(message);
  }
}

// Steps 1 to 6 of the main sequence. The usage screen and the sysop commands
// return the exit code they end with; the visit ends through the door's
// endings, which throw.
int MainSequence(Run& run) {
  run.ModuleMode = false;
  // Registered after the units' end steps but run ahead of them; outside
  // module mode it stops the chain, so theirs run only after a visit.
  run.end_steps.AddFirst("exit hook", [&run] { return ExitHook(run); });

  run.ModuleTitle = std::string("`!Kelwick's House`0") + kVersionText;

  // The directory of the running executable, whatever the program file is
  // called (not the DOS rule of cutting off the length of "KELWICK.EXE").
  run.ProgramDir = DirectoryOf(run.services.program_path);
  if (run.ProgramDir.empty()) run.ProgramDir = run.services.current_dir;

  const std::vector<std::string>& args = run.services.args;
  if (args.empty()) {
    UsageScreen(run);
    return 0;
  }
  if (const SysopCommand* command = FindSysopCommand(args.front()))
    return ExitCodeOf(RunSysopCommand(*command, SysopContextOf(run)));

  run.ModuleMode = true;
  run.door.DoorStartBegin();
  // The host's hand-off, read once the door has named BbsType; it fills the
  // door's minutes, names, port and speeds. One that cannot be read ends the
  // run as the module's own ending, its message in view for 2 seconds.
  if (run.door.info().IgmMode) {
    if (std::optional<std::string> failure = ReadHandOff(run.host, run.door.info(),
                                                         run.services.current_dir, *run.services.clock)) {
      run.door.ShowBeforeStart("ERROR: " + *failure);
      run.door.DoorPause(2000);
      run.door.DoorExit(0);
    }
  }
  run.door.DoorStartFinish();
  DoorInfo& info = run.door.info();
  info.ProgramName = std::string("Kelwick's House") + kVersionText;
  info.ProgramVersion = kVersionText;
  if (info.LocalMode) info.InactivityLimit = 15;
  if (run.offer_console && !info.LocalMode && run.door.connection()) OfferConsole(run);
  run.module_entry(run);
  return 0;
}

// Started without /G, the door read no hand-off file: neither the player nor
// the game's directory is known, so there is no visit to make. Ends the run
// as a fatal error does (exit code 2), saying what is missing.
[[noreturn]] void RefuseWithoutGameDirectory(Run& run) {
  const std::string message =
      "ERROR: Started without /G, so the game's directory is not known. The game starts "
      "KELWICK as its module with /N<node> /G<game directory>.";
  run.door.DoorColor(15, 0);
  run.door.DoorWriteLn(message);
  if (LocalTerminal* terminal = run.services.terminal) terminal->ReportToSysop(message);
  run.door.FlushOutput();
  // Nothing was loaded or read: no farewell, and the message stays in view.
  run.door.RefuseStart();
  throw ProgramEnd{2};
}

// True when the screen holds `text`, also when it runs on over a row's end.
bool ScreenShows(const LocalScreen& screen, const std::string& text) {
  std::string rows;
  for (int row = 1; row <= LocalScreen::kRows; ++row) rows += screen.RowText(row);
  return rows.find(text) != std::string::npos;
}

}  // namespace

Run::Run(Services& services) : services(services), door(services, screen), console(door) {}

VisitContext Run::Visit() {
  return {console, *services.clock, *services.random, host,          config,
          visit,   visitor,         visitor_files,    ProgramDir};
}

void SetDoorForVisit(DoorInfo& info) {
  info.AuthorName = kAuthorName;
  if (info.GrantedMinutes > 0 && info.StartMinutes < static_cast<uint16_t>(info.GrantedMinutes))
    info.StartMinutes = static_cast<uint16_t>(info.GrantedMinutes);
}

void RunModuleVisit(Run& run) {
  if (!run.door.info().IgmMode) RefuseWithoutGameDirectory(run);
  run.visit_log.begun = true;
  VisitContext visit = run.Visit();
  run.visit_log.module_ending = ModuleEntry(visit, [&run] { SetDoorForVisit(run.door.info()); });
  run.door.DoorExit(0);
}

int RunProgram(Services& services) {
  Run run(services);
  run.offer_console = true;
  return RunProgramOn(run);
}

int RunProgramOn(Run& run) {
  int exit_code = 0;
  // The end steps that save the host record meet the error the visit ended
  // on again (the same full disk, the same missing descriptor): each report
  // reaches its destinations once, a different one still gets through.
  std::vector<std::string> reports;
  auto report = [&run, &reports](const std::string& message) {
    // An end step fails on nothing but a file: the visit's line says so.
    if (!run.visit_log.error) run.visit_log.error = VisitEndedBy::kFileError;
    if (std::find(reports.begin(), reports.end(), message) != reports.end()) return;
    ReportFatalError(run, message);
    reports.push_back(message);
  };
  try {
    for (const StartStep& step : kStartSteps) step.start(run);
    exit_code = MainSequence(run);
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const FatalIoError& error) {
    report(error.what());
    exit_code = 2;
  } catch (const std::exception& error) {
    // Not expected; still end through the chain with the terminal restored.
    run.visit_log.error = VisitEndedBy::kInternalError;
    report(std::string("Internal error: ") + error.what());
    exit_code = 2;
  }

  exit_code = run.end_steps.RunAll(exit_code, report);

  // The end steps may have cleared the screen since; the sysop still finds
  // each report on it once the program is gone, and only once.
  for (const std::string& message : reports) {
    if (ScreenShows(run.screen, message)) continue;
    run.screen.PutText(message);
    run.screen.LineEnd();
  }
  run.door.FlushOutput();
  WithdrawConsole(run);
  if (Connection* connection = run.door.connection()) connection->Restore();
  if (run.services.terminal) run.services.terminal->Restore();
  return exit_code;
}

}  // namespace kw
