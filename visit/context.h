// What the visit's steps and the places of the house work on, and the few
// steps on it that both take.
//
//   VisitState     the flags of the current visit
//   VisitContext   the console, time and chance, and the run's records
//   VisitorOf      the player as the visitor database knows them
//   SaveVisitor    the visitor record written back
//   WithinDailyLimit   the daily limit
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "host/host_record.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "visit/config.h"
#include "visitors/database.h"

namespace kw {

// The flags of the current visit that the places of the house read, and
// the visitor record as the visit found it.
struct VisitState {
  bool HasFairy = false;
  bool HasHorse = false;
  bool BeenInside = false;
  bool Leaving = false;
  bool MeadowHorseFound = false;
  bool FairyHorseGranted = false;
  uint8_t ChildGender = 0;  // 1 boy, 2 girl
  bool CushionSecondChance = false;
  // Where in the house the player is: the title of the room whose loop runs
  // ("Kitchen"), empty outside the house. Set by the room loop alone
  // (RunRoom), for whoever shows it (a sysop's list of the nodes).
  std::string_view place;
  // The visitor record as the entry left it (the visit counted), set by the
  // entry: what the visit itself gained is the record now less this.
  VisitorRecord visitor_at_entry;
};

// What the visit's steps and the places of the house work on: the console,
// time and chance, and the run's records. Nothing of the door.
struct VisitContext {
  Console& console;
  Clock& clock;
  RandomSource& random;
  HostState& host;
  ModuleConfig& config;
  VisitState& state;
  VisitorState& visitor;
  VisitorFiles& visitor_files;
  const std::string& program_dir;  // the module directory, with its separator
};

// The player of the visit as the visitor database names them.
VisitorIdentity VisitorOf(const VisitContext& visit);

// Writes the player's visitor record back (SaveVisitorRecord for this visit).
void SaveVisitor(VisitContext& visit);

// The daily limit: the visit is allowed while the count of today's entries,
// this one included, has not passed the maximum.
inline bool WithinDailyLimit(int visits_today, int max_visits_per_day) {
  return visits_today <= max_visits_per_day;
}

}  // namespace kw
