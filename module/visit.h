// A visit: one run of the module for one player, from the hand-off to the
// return to the host game's menu.
//
//   BeginVisit       the entry steps up to the house
//   ModuleEntry      the entry steps, the daily limit, the front yard
//   VisitEnd         the normal end (also for a refused entry)
//   HurriedQuit      the short end when the player flees the house
#pragma once

#include <functional>

#include "console/console.h"
#include "gamefiles/visit_log.h"
#include "visit/context.h"

namespace kw {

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
// when the visit is over, with which of the module's own endings it took
// (normal, hurried, refused), and the caller ends the door run (DoorExit 0).
VisitEndedBy ModuleEntry(VisitContext& visit, const std::function<void()>& record_loaded);
// The normal end (also for a refused entry) and the hurried one, up to the
// last MORE prompt.
void VisitEnd(VisitContext& visit);
void HurriedQuit(VisitContext& visit);

}  // namespace kw
