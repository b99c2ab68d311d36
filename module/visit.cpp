#include "module/visit.h"

#include <string>

#include "console/text.h"
#include "module/bounded_change.h"
#include "module/config.h"
#include "module/departure.h"
#include "module/front_yard.h"
#include "module/host_record.h"
#include "module/run.h"
#include "module/stat_repair.h"
#include "module/stats_screen.h"
#include "sysop/usage_report.h"
#include "visitors/database.h"
#include "visitors/notices.h"

namespace kw {
namespace {

constexpr const char* kSeparator = "  `$= = = = = = = = = = = = = = = = = = = = = = = = = = = = = =";

Clock& ClockOf(Run& run) { return *run.services.clock; }

VisitorIdentity IdentityOf(const Run& run) {
  return {run.host.record.RealName, run.host.record.Name, run.host.PlayerRecordNumber};
}

void Repairs(Run& run) {
  RepairNegativeStats(run.host, run.console, ClockOf(run));
  RepairOverRangeStats(run.host, run.console, ClockOf(run));
}

void LeftoverLocks(Run& run, int blank_lines_after) {
  const int deleted = RemoveLeftoverLocks(run.ProgramDir);
  if (deleted == 0) return;
  run.console.WriteColorLine("  `0Deleted `$" + NumText(deleted) +
                             " `%temporary IGM data files. `%3 seconds delay. ");
  run.console.BlankLines(blank_lines_after);
  run.console.Pause(3000);
}

void SaveVisitor(Run& run) {
  ShowVisitorNotices(run.console, run.visitor_files,
                     SaveVisitorRecord(ClockOf(run), run.visitor_files, IdentityOf(run), run.visitor));
}

bool Allowed(const Run& run) {
  return WithinDailyLimit(run.visitor.record.VisitsToday, run.config.MaxVisitsPerDay);
}

void RefusedEntry(Run& run) {
  Console& console = run.console;
  console.WriteColorLine("   `0That's enough visits to `!Kelwick's House `0for today.");
  console.WriteColorLine("   `0This IGM is usable only `$" + NumText(run.config.MaxVisitsPerDay) +
                         " `%Times per Day.");
  console.BlankLines(1);
  console.WriteColorLine("   `%You have burgled his home enough for today.  Go ");
  console.WriteColorLine("   `%find something else sneaky to do for a change. ");
  console.BlankLines(1);
  console.WriteColorLine("   `%If you want more chances to visit, then talk to ");
  console.WriteColorLine("   `%your sysop or webmaster.");
  console.BlankLines(1);
  console.MorePrompt();
}

void OfferStats(Run& run) {
  Console& console = run.console;
  console.BlankLines(1);
  console.WriteColor("   `0Do you wish to see your `@LORD Stats`%?:  `$Choices: `![`#Y,N`!]  ");
  const char key = console.GetKeyFrom("YN");
  console.EchoChoice(key);
  console.BlankLines(1);
  if (key == 'Y') {
    console.WriteColorLine("     `%Displaying your `!LORD Stats `%screen in `$3 `%seconds.");
    console.BlankLines(1);
    console.Pause(3000);
    StatsScreen(run);
  } else {
    console.WriteColorLine("     `%Skipping display of your `!LORD Stats.");
  }
}

void OfferUsageReports(Run& run) {
  Console& console = run.console;
  console.BlankLines(1);
  console.WriteColor("   `0Do you wish to see the `!Usage Reports`%?:  `$Choices: `![`#Y,N`!]  ");
  const char key = console.GetKeyFrom("YN");
  console.EchoChoice(key);
  console.BlankLines(1);
  if (key == 'Y') {
    console.Pause(1500);
    ShowUsageReports(console, ClockOf(run), run.ProgramDir, run.visitor_files, IdentityOf(run),
                     run.visitor);
    console.Pause(2500);
  } else {
    console.WriteColorLine("     `%Skipping display of the `0IGM Usage Reports `%screens.");
  }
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

}  // namespace

void ModuleEntry(Run& run) {
  Console& console = run.console;
  Clock& clock = ClockOf(run);
  DoorInfo& info = run.door.info();

  if (!info.IgmMode) RefuseWithoutGameDirectory(run);
  LoadHostRecord(run.host, clock);
  run.visit.IgmDir = run.ProgramDir;
  info.AuthorName = kAuthorName;
  if (info.GrantedMinutes > 0 && info.StartMinutes < static_cast<uint16_t>(info.GrantedMinutes))
    info.StartMinutes = static_cast<uint16_t>(info.GrantedMinutes);

  ReadConfig(run);
  run.visitor_files = VisitorFilesIn(run.ProgramDir);

  LeftoverLocks(run, 0);
  // Rewrites that a killed node left half-way, in both directories we write.
  RemoveLeftoverTemporaries(run.ProgramDir);
  RemoveLeftoverTemporaries(run.host.LordDir);

  console.BlankLines(1);
  console.WriteColorLine(
      "  `%Checking your `@LORD `%stats for `#Negative/Over-Range `%values.");
  Repairs(run);

  HostPlayerRecord& record = run.host.record;
  if (record.OnNow == 0) {
    record.OnNow = 1;
    if (run.config.HomeBoardMode)
      console.WriteColorLine("  `!NOTE:  Turned player's On_Now LORD Stat back on.");
    MarkOnlineAndSave(run.host, clock);
  }

  console.ClearScreen();
  console.BlankLines(1);
  console.WriteCenteredLine("  `0You begin the trip to `!Kelwick's House `#...");
  console.BlankLines(1);
  console.WriteColorLine("  `!Doing IGM Maintenance processing `%... ");
  console.BlankLines(1);

  ShowVisitorNotices(console, run.visitor_files,
                     EnterVisitor(clock, run.visitor_files, IdentityOf(run), run.visitor));
  console.Pause(3000);
  console.BlankLines(1);

  run.visit.Leaving = false;
  run.visit.BeenInside = false;
  run.visit.HasFairy = run.host.Fairy;
  run.visit.HasHorse = record.Horse == 1;

  if (Allowed(run)) {
    VersionScreen(console);
    FrontYardMenu(run);  // ends the visit itself
  } else {
    RefusedEntry(run);
    VisitEnd(run);
  }
}

void VisitEnd(Run& run) {
  Console& console = run.console;
  Clock& clock = ClockOf(run);
  run.visit.Leaving = true;

  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  console.WriteColorLine(
      "  `!Checking your `@LORD `!stats for `#Negative/Over-Range `!values `6...");
  console.BlankLines(1);
  Repairs(run);
  MarkOnlineAndSave(run.host, clock);

  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  console.WriteColorLine("   `0You have made `$" + NumText(run.visitor.record.VisitsToday) +
                         " `0visits to this IGM today.");
  console.BlankLines(1);
  console.WriteColorLine("   `0This IGM is usable `$" + NumText(run.config.MaxVisitsPerDay) +
                         " `!Times per Day.");
  console.BlankLines(1);

  LeftoverLocks(run, 1);

  const bool allowed = Allowed(run);
  if (!allowed) {
    console.WriteColorLine("   `0You are a `@naughty `0warrior for trying to use this IGM ");
    console.WriteColorLine("   `0again after using up your daily visits quota`%!!  `0Now go ");
    console.WriteColorLine("   `0try some other IGMs for a change. ");
    console.BlankLines(1);
    console.Pause(2000);
  } else {
    console.WriteColorLine(kSeparator);
    if (!run.visit.HasHorse) MeadowHorseEvent(run);
    if (run.host.record.Kids < kStatCap) PorchOrphanEvent(run);
  }

  console.Pause(1500);
  MarkOnlineAndSave(run.host, clock);
  SaveVisitor(run);
  WriteUsageReportFile(console, clock, run.ProgramDir);

  if (allowed) {
    OfferStats(run);
    OfferUsageReports(run);
  }

  console.BlankLines(1);
  console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
  console.BlankLines(1);
  console.MorePrompt();
  run.door.DoorExit(0);
}

void HurriedQuitText(Console& console) {
  console.BlankLines(1);
  console.WriteColorLine("  `!So you want to leave this awesome `#House, `!and in ");
  console.WriteColorLine("  `!a hurry, huh?  OK-dokey, your wish is granted. Don't ");
  console.WriteColorLine("  `!forget to change your undies if the thought of `@Kelwick ");
  console.WriteColorLine("  `!catching you in his home made you wet yourself `%<G>. `#Goodbye. ");
  console.BlankLines(1);
  console.Pause(2000);
}

void HurriedQuit(Run& run) {
  Console& console = run.console;
  Clock& clock = ClockOf(run);
  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  run.visit.Leaving = true;
  console.WriteColorLine(
      "  `!Checking your `@LORD `!stats for `#Negative/Over-Range `!values `6...");
  console.BlankLines(1);
  Repairs(run);

  if (run.host.record.HitPoints == 0) run.host.record.LifeState = 5;
  MarkOnlineAndSave(run.host, clock);
  SaveVisitor(run);
  WriteUsageReportFile(console, clock, run.ProgramDir);

  console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
  console.WriteColorLine("-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  console.BlankLines(1);
  console.WriteColorLine("  `!You find your way back into Town.  You wonder when you ");
  console.WriteColorLine("  `!will have the courage to risk robbing the `#House `!again. ");
  console.BlankLines(1);
  console.MorePrompt();
  run.door.DoorExit(0);
}

}  // namespace kw
