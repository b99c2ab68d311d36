// A visit: one run of the module for one player, from the hand-off to the
// return to the host game's menu.
//
//   ModuleEntry      the entry steps, the daily limit, the front yard
//   VisitEnd         the normal end (also for a refused entry)
//   HurriedQuit      the short end when the player flees the house
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace kw {

struct Run;

// The flags of the current visit that the places of the house read.
struct VisitState {
  std::string IgmDir;  // the module directory, with its trailing separator
  bool HasFairy = false;
  bool HasHorse = false;
  bool BeenInside = false;
  bool Leaving = false;
  bool MeadowHorseFound = false;
  bool FairyHorseGranted = false;
  uint8_t ChildGender = 0;  // 1 boy, 2 girl
  bool CushionSecondChance = false;
};

// Shown on the sysop's status line as the module's author.
inline constexpr const char* kAuthorName = "Tamsin Rooke";

// Does not return: every path ends the program.
[[noreturn]] void ModuleEntry(Run& run);
[[noreturn]] void VisitEnd(Run& run);
[[noreturn]] void HurriedQuit(Run& run);
void HurriedQuitText(Console& console);

// The daily limit: the visit is allowed while the count of today's entries,
// this one included, has not passed the maximum.
inline bool WithinDailyLimit(int visits_today, int max_visits_per_day) {
  return visits_today <= max_visits_per_day;
}

}  // namespace kw
