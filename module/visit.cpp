#include "module/visit.h"

#include <string>
#include <vector>

#include "console/text.h"
#include "gamefiles/usage_report.h"
#include "host/bounded_change.h"
#include "host/host_record.h"
#include "host/stat_repair.h"
#include "house/departure.h"
#include "house/front_yard.h"
#include "house/house_texts.h"
#include "visit/config.h"
#include "visit/stats_screen.h"
#include "visitors/database.h"
#include "visitors/notices.h"

namespace kw {
namespace {

constexpr const char* kSeparator = "  `$= = = = = = = = = = = = = = = = = = = = = = = = = = = = = =";

void Repairs(VisitContext& visit) {
  RepairNegativeStats(visit.host, visit.console, visit.clock);
  RepairOverRangeStats(visit.host, visit.console, visit.clock);
}

void LeftoverLocks(VisitContext& visit, int blank_lines_after) {
  const int deleted = RemoveLeftoverLocks(visit.program_dir, visit.clock.lock_trace());
  if (deleted == 0) return;
  visit.console.WriteColorLine("  `0Deleted `$" + NumText(deleted) +
                               " `%temporary IGM data files. `%3 seconds delay. ");
  visit.console.BlankLines(blank_lines_after);
  visit.console.Pause(3000);
}

bool Allowed(const VisitContext& visit) {
  return WithinDailyLimit(visit.visitor.record.VisitsToday, visit.config.MaxVisitsPerDay);
}

void RefusedEntry(VisitContext& visit) {
  Console& console = visit.console;
  console.WriteColorLine("   `0That's enough visits to `!Kelwick's House `0for today.");
  console.WriteColorLine("   `0This IGM is usable only `$" + NumText(visit.config.MaxVisitsPerDay) +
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

constexpr Question kSeeTheStats{
    .choices = kYesNo,
    .prompt = "   `0Do you wish to see your `@LORD Stats`%?:  `$Choices: `![`#",
    .prompt_keys = kYesNoKeys,
    .prompt_end = "`!]  ",
};
constexpr Question kSeeTheUsageReports{
    .choices = kYesNo,
    .prompt = "   `0Do you wish to see the `!Usage Reports`%?:  `$Choices: `![`#",
    .prompt_keys = kYesNoKeys,
    .prompt_end = "`!]  ",
};

void OfferStats(VisitContext& visit) {
  Console& console = visit.console;
  console.BlankLines(1);
  const char key = AskQuestion(console, kSeeTheStats);
  console.BlankLines(1);
  if (key == 'Y') {
    console.WriteColorLine("     `%Displaying your `!LORD Stats `%screen in `$3 `%seconds.");
    console.BlankLines(1);
    console.Pause(3000);
    StatsScreen(visit);
  } else {
    console.WriteColorLine("     `%Skipping display of your `!LORD Stats.");
  }
}

void OfferUsageReports(VisitContext& visit) {
  Console& console = visit.console;
  console.BlankLines(1);
  const char key = AskQuestion(console, kSeeTheUsageReports);
  console.BlankLines(1);
  if (key == 'Y') {
    console.Pause(1500);
    ShowUsageReports(console, visit.clock, visit.program_dir, visit.visitor_files,
                     VisitorOf(visit), visit.visitor);
    console.Pause(2500);
  } else {
    console.WriteColorLine("     `%Skipping display of the `0IGM Usage Reports `%screens.");
  }
}

}  // namespace

VisitEntry BeginVisit(VisitContext& visit, const std::function<void()>& record_loaded) {
  Console& console = visit.console;
  Clock& clock = visit.clock;

  LoadHostRecord(visit.host, clock);
  record_loaded();

  if (ReadConfig(visit.config, visit.program_dir, visit.host.LordDir, console, clock) ==
      ConfigRead::kMissing)
    return VisitEntry::kNoConfig;
  visit.visitor_files = VisitorFilesIn(visit.program_dir);

  LeftoverLocks(visit, 0);
  // Rewrites that a killed node left half-way, in both directories we write.
  RemoveLeftoverTemporaries(visit.program_dir);
  RemoveLeftoverTemporaries(visit.host.LordDir);

  console.BlankLines(1);
  console.WriteColorLine(
      "  `%Checking your `@LORD `%stats for `#Negative/Over-Range `%values.");
  // Also brings the stats the house raises down to their caps before the
  // first menu, so no gain in the house can overflow them.
  Repairs(visit);

  HostPlayerRecord& record = visit.host.record;
  if (record.OnNow == 0) {
    record.OnNow = 1;
    if (visit.config.HomeBoardMode)
      console.WriteColorLine("  `!NOTE:  Turned player's On_Now LORD Stat back on.");
    MarkOnlineAndSave(visit.host, clock);
  }

  console.ClearScreen();
  console.BlankLines(1);
  console.WriteCenteredLine("  `0You begin the trip to `!Kelwick's House `#...");
  console.BlankLines(1);
  console.WriteColorLine("  `!Doing IGM Maintenance processing `%... ");
  console.BlankLines(1);

  const std::vector<VisitorNotice> notices =
      EnterVisitor(clock, visit.visitor_files, VisitorOf(visit), visit.visitor);
  visit.state.visitor_at_entry = visit.visitor.record;
  ShowVisitorNotices(console, visit.visitor_files, notices);
  console.Pause(3000);
  console.BlankLines(1);

  visit.state.Leaving = false;
  visit.state.BeenInside = false;
  visit.state.MeadowHorseFound = false;
  visit.state.HasFairy = visit.host.Fairy;
  visit.state.HasHorse = record.Horse == 1;
  return Allowed(visit) ? VisitEntry::kAllowed : VisitEntry::kOverTheLimit;
}

VisitEndedBy ModuleEntry(VisitContext& visit, const std::function<void()>& record_loaded) {
  switch (BeginVisit(visit, record_loaded)) {
    case VisitEntry::kNoConfig:
      return VisitEndedBy::kRefused;  // reported: back to the host game's menu
    case VisitEntry::kOverTheLimit:
      RefusedEntry(visit);
      VisitEnd(visit);
      return VisitEndedBy::kRefused;
    case VisitEntry::kAllowed: break;
  }
  VersionScreen(visit.console);
  if (FrontYardMenu(visit) == VisitEnding::kHurried) {
    HurriedQuit(visit);
    return VisitEndedBy::kHurried;
  }
  VisitEnd(visit);
  return VisitEndedBy::kNormal;
}

void VisitEnd(VisitContext& visit) {
  Console& console = visit.console;
  Clock& clock = visit.clock;
  visit.state.Leaving = true;

  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  console.WriteColorLine(
      "  `!Checking your `@LORD `!stats for `#Negative/Over-Range `!values `6...");
  console.BlankLines(1);
  Repairs(visit);
  MarkOnlineAndSave(visit.host, clock);

  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  console.WriteColorLine("   `0You have made `$" + NumText(visit.visitor.record.VisitsToday) +
                         " `0visits to this IGM today.");
  console.BlankLines(1);
  console.WriteColorLine("   `0This IGM is usable `$" + NumText(visit.config.MaxVisitsPerDay) +
                         " `!Times per Day.");
  console.BlankLines(1);

  LeftoverLocks(visit, 1);

  const bool allowed = Allowed(visit);
  if (!allowed) {
    console.WriteColorLine("   `0You are a `@naughty `0warrior for trying to use this IGM ");
    console.WriteColorLine("   `0again after using up your daily visits quota`%!!  `0Now go ");
    console.WriteColorLine("   `0try some other IGMs for a change. ");
    console.BlankLines(1);
    console.Pause(2000);
  } else {
    console.WriteColorLine(kSeparator);
    if (!visit.state.HasHorse) MeadowHorseEvent(visit);
    if (visit.host.record.Kids < kStatCap) PorchOrphanEvent(visit);
  }

  console.Pause(1500);
  MarkOnlineAndSave(visit.host, clock);
  SaveVisitor(visit);
  WriteUsageReportFile(console, clock, visit.program_dir);

  if (allowed) {
    OfferStats(visit);
    OfferUsageReports(visit);
  }

  console.BlankLines(1);
  console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
  console.BlankLines(1);
  console.MorePrompt();
}

void HurriedQuit(VisitContext& visit) {
  Console& console = visit.console;
  Clock& clock = visit.clock;
  console.WriteColorLine(kSeparator);
  console.BlankLines(1);
  visit.state.Leaving = true;
  console.WriteColorLine(
      "  `!Checking your `@LORD `!stats for `#Negative/Over-Range `!values `6...");
  console.BlankLines(1);
  Repairs(visit);

  if (visit.host.record.HitPoints == 0) visit.host.record.LifeState = 5;
  MarkOnlineAndSave(visit.host, clock);
  SaveVisitor(visit);
  WriteUsageReportFile(console, clock, visit.program_dir);

  console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
  console.WriteColorLine("-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  console.BlankLines(1);
  console.WriteColorLine("  `!You find your way back into Town.  You wonder when you ");
  console.WriteColorLine("  `!will have the courage to risk robbing the `#House `!again. ");
  console.BlankLines(1);
  console.MorePrompt();
}

}  // namespace kw
