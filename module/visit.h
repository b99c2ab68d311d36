// A visit: one run of the module for one player, from the hand-off to the
// return to the host game's menu.
//
//   ModuleEntry      the entry steps, the daily limit, the front yard
//   VisitEnd         the normal end (also for a refused entry)
//   HurriedQuit      the short end when the player flees the house
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "module/config.h"
#include "module/host_record.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "visitors/database.h"

namespace kw {

// The flags of the current visit that the places of the house read.
struct VisitState {
  bool HasFairy = false;
  bool HasHorse = false;
  bool BeenInside = false;
  bool Leaving = false;
  bool MeadowHorseFound = false;
  bool FairyHorseGranted = false;
  uint8_t ChildGender = 0;  // 1 boy, 2 girl
  bool CushionSecondChance = false;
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

// Shown on the sysop's status line as the module's author.
inline constexpr const char* kAuthorName = "Tamsin Rooke";

// How the entry's steps leave a visit: no configuration (reported, back to
// the host game's menu), within the daily limit, or over it.
enum class VisitEntry { kNoConfig, kAllowed, kOverTheLimit };
// The entry's steps up to the house: host record loaded and repaired,
// configuration read, the player entered in the visitor database.
// `record_loaded` runs as soon as the host record is in (the run gives the
// door the author's name and the host's granted minutes there).
VisitEntry BeginVisit(VisitContext& visit, const std::function<void()>& record_loaded);
// The visit from its entry steps to the end of one of its endings; returns
// when the visit is over, and the caller ends the door run (DoorExit 0).
void ModuleEntry(VisitContext& visit, const std::function<void()>& record_loaded);
// The normal end (also for a refused entry) and the hurried one, up to the
// last MORE prompt.
void VisitEnd(VisitContext& visit);
void HurriedQuit(VisitContext& visit);
void HurriedQuitText(Console& console);

// Writes the player's visitor record back (SaveVisitorRecord for this visit).
void SaveVisitor(VisitContext& visit);

// The daily limit: the visit is allowed while the count of today's entries,
// this one included, has not passed the maximum.
inline bool WithinDailyLimit(int visits_today, int max_visits_per_day) {
  return visits_today <= max_visits_per_day;
}

}  // namespace kw
