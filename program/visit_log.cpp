// Wires the visit log into the run's end: the line of a run that began a
// visit, written once, after the end steps that save the records.
#include "door/time_left.h"
#include "platform/signals.h"
#include "program/run.h"

namespace kw {
namespace {

// How the run's visit ended, read in this one place from what each ending
// noted: an error that ended the run or an end step before the line, then
// the door's ending, then the module's own.
VisitEndedBy HowTheVisitEnded(const Run& run) {
  if (run.visit_log.error) return *run.visit_log.error;
  switch (run.door.ending()) {
    case DoorEnding::kTimeUp:
    case DoorEnding::kTimeTakenAway: return VisitEndedBy::kTime;
    case DoorEnding::kIdle: return VisitEndedBy::kInactivity;
    case DoorEnding::kCallerGone: return VisitEndedBy::kHangUp;
    case DoorEnding::kSysop: return VisitEndedBy::kSysop;
    case DoorEnding::kSignal: return VisitEndedBy::kSignal;
    case DoorEnding::kEnd:
    case DoorEnding::kNone: break;
  }
  if (run.visit_log.module_ending) return *run.visit_log.module_ending;
  // Neither the door nor the module ended it: a signal met in a wait of the
  // local keyboard's, or else the program's own exit.
  return TerminationRequested() ? VisitEndedBy::kSignal : VisitEndedBy::kNormal;
}

}  // namespace

void InstallVisitLog(Run& run) {
  run.end_steps.Add("visit log", [&run] {
    if (!run.visit_log.begun) return EndStepResult::kContinue;
    Clock& clock = *run.services.clock;
    const DoorInfo& info = run.door.info();
    VisitLogEntry entry;
    entry.time = clock.Now();
    entry.node = info.Node;
    entry.name = run.host.record.Name;
    entry.record_number = run.host.PlayerRecordNumber;
    // Whole minutes, as the caller's time is counted.
    entry.minutes = SecondsSince(info.StartTime, entry.time) / 60;
    entry.ended_by = HowTheVisitEnded(run);
    entry.gains = VisitGains(run.visit.visitor_at_entry, run.visitor.record);
    AppendToVisitLog(run.ProgramDir, VisitLogLine(entry), clock, run.visit_log.rotate_at_bytes);
    return EndStepResult::kContinue;
  });
}

}  // namespace kw
