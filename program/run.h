// The state of one run of KELWICK: every record the program keeps for the
// whole run lives here, passed by reference, so a test can run many visits in
// one process.
//
//   run.h/.cpp     Run and RunProgram (start-up order, dispatch, end chain)
//   entry.h/.cpp   the usage screen (drawn from sysop/commands.h's table),
//                  the texts of --help and --version, and ExitHook
//   host_interface.cpp   the host record's end step in the run's end chain
//   console_offer.cpp    the node's console socket for a sysop's console
//   visit_log.cpp        the visit log's end step: how the visit ended, its line
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "door/door.h"
#include "gamefiles/visit_log.h"
#include "host/host_record.h"
#include "module/visit.h"
#include "platform/end_steps.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "visit/config.h"
#include "visit/version.h"
#include "visitors/database.h"
#include "watch/watched_terminal.h"

namespace kw {

struct Run;
// Registers the host interface's end step in a run (it runs after the exit
// hook's): the hand-off rewrite and the second save of the host record.
void InstallHostInterface(Run& run);
// Registers the visit log's end step (after the host interface's, so the
// records are saved first): the line of a run that began a visit.
void InstallVisitLog(Run& run);
// The door's part of a visit's entry, once the host record is in: the
// module's author for the status line, and the host's granted minutes as the
// minutes the caller started with when they are more.
void SetDoorForVisit(DoorInfo& info);
// The visit of module mode, then the end of the door run (DoorExit 0).
[[noreturn]] void RunModuleVisit(Run& run);
// Once the door has started with a remote caller: offers the node's console
// socket in the module directory, so a sysop's console may watch the local
// screen and use the local keys, until the run's last end step. A socket
// that cannot be made is reported to the sysop and the run goes on.
void OfferConsole(Run& run);
// Takes the console socket away and gives the door its own terminal back
// (the end step does it; this is for a chain stopped before it).
void WithdrawConsole(Run& run);
// Where in the house the player is, for the node's summary; empty outside
// the house's places.
std::string PlaceOf(const Run& run);

struct Run {
  explicit Run(Services& services);

  // The part of the run a visit and the places of the house work on.
  VisitContext Visit();

  Services& services;
  LocalScreen screen;
  EndSteps end_steps;
  Door door;
  Console console;

  bool ModuleMode = false;
  std::string ModuleTitle;
  // The executable's directory, with a trailing '/': the module's data files
  // (visitors/data_files.h) are named in it.
  std::string ProgramDir;

  // The host game's side: player record, hand-off state, host directory.
  HostState host;
  // KELWICK4.DAT as read at the start of the visit.
  ModuleConfig config;

  // The visit: its flags, and the visitor database's record of the player.
  VisitState visit;
  VisitorState visitor;
  VisitorFiles visitor_files;

  // What the visit log's line is made of, beside the records: set by the
  // visit's start, the module's endings and the program's error endings.
  struct VisitLogNotes {
    bool begun = false;  // a visit began: its line is written at the end
    std::optional<VisitEndedBy> module_ending;
    std::optional<VisitEndedBy> error;  // file or internal error
    // Where the log is rotated; tests set a small size.
    int64_t rotate_at_bytes = kVisitLogRotateBytes;
  };
  VisitLogNotes visit_log;

  // The visit, run once module mode has begun; tests put a shorter one here.
  std::function<void(Run&)> module_entry = [](Run& run) { RunModuleVisit(run); };

  // The real program offers the node's console socket (OfferConsole); a
  // test's run leaves it off unless it is about the console.
  bool offer_console = false;
  // While the socket is offered: the local terminal as the door sees it,
  // wrapping the one the services brought.
  std::unique_ptr<watch::WatchedTerminal> watched;
};

// Runs the program on the given services and returns its exit code. Every way
// out (normal end, DoorExit, a fatal file error) runs the end steps once.
int RunProgram(Services& services);
// The same on a run the caller made (tests put in a shorter visit and read
// the screen).
int RunProgramOn(Run& run);

}  // namespace kw
