// The stats screen: the player's host-game stats, the module's daily counters
// and what happened during today's visits, on one screen of two columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "host/host_record.h"
#include "platform/clock.h"
#include "visit/context.h"

namespace kw {

struct VisitContext;

// Everything the screen shows, taken from the host record, the visitor
// record, the configuration and the visit state at the moment it is shown.
struct StatsFacts {
  std::string name;
  int32_t experience = 0;
  int32_t level = 0;
  int32_t hit_points = 0, max_hit_points = 0;
  int32_t forest_fights = 0, player_fights = 0;
  int32_t gold = 0, bank = 0;
  int32_t strength = 0, defense = 0, charm = 0, gems = 0, kids = 0;
  int32_t weapon_number = 0, armour_number = 0;
  std::string weapon_name, armour_name;
  int32_t sex = 0;          // 5 = female
  int32_t skill_class = 0;  // 1 Death Knight, 2 Mystical, 3 Thieving
  // Death Knight, Mystical, Thieving: the signed bytes of the host record.
  std::array<int8_t, 3> skills{}, uses{};
  int32_t horse = 0;  // 1 = owns a horse
  int32_t visits_today = 0, max_visits_per_day = 0, kids_adopted = 0;
  bool had_dessert = false, had_food = false, had_drink = false;
  bool fairy = false, leaving = false, meadow_horse_found = false, fairy_horse_granted = false;
  std::string spouse_name = kBlank;  // kBlank: not married
};

// Column where the right-hand cells start, and where the skill rows' uses
// cells start.
inline constexpr int kStatsRightColumn = 36;
inline constexpr int kStatsUsesColumn = 40;

// The facts of the host record, the visitor record, the daily limit and the
// visit state as they stand.
StatsFacts StatsFactsOf(const HostState& host, const VisitorRecord& visitor,
                        int max_visits_per_day, const VisitState& state);

// Draws the screen and waits at its MORE prompt.
void StatsScreen(Console& console, const StatsFacts& facts, const CalendarTime& now);

// The screen for the current run: refreshes the spouse's name first.
void StatsScreen(VisitContext& visit);

}  // namespace kw
