// The stats screen drawn through the real door layer onto the local screen,
// read back as a picture: each cell at its row and column.
#include <ostream>
#include "visit/stats_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/end_steps.h"
#include "tests/harness/harness.h"
#include "tests/harness/test_player.h"

namespace kw {
namespace {

struct ScreenRig {
  ScreenRig() : door(services, screen), console(door) {
    services.clock = &clock;
    services.random = &random;
    services.terminal = &terminal;
    door.info().LocalMode = true;
    door.info().StartMinutes = 60;
    door.info().InactivityLimit = 15;
    const CalendarTime start = clock.Now();
    door.info().StartTime = {start.hour, start.minute, start.second};
    console.SetBacktickCodesOn(true);
    // Later than any pause of the screen: the MORE prompt drops keys typed
    // ahead of it.
    terminal.AddKey('\r', 60000);
  }
  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  StandardRandom random;
  Services services;
  LocalScreen screen;
  Door door;
  Console console;
};

StatsFacts SampleFacts() {
  HostState host;
  host.record = TestPlayer({}, [](HostPlayerRecord& p) {
    p.Experience = 1234567;
    p.Level = 7;
    p.HitPoints = 95;
    p.MaxHitPoints = 1200;
    p.ForestFights = 12;
    p.Gold = 2000000000;
    p.Bank = 45000;
    p.Strength = 130;
    p.Defense = 88;
    p.Charm = 32000;
    p.Gems = 14;
    p.Kids = 3;
    p.WeaponNumber = 9;
    p.WeaponName = "Blood Sword";
    p.ArmourNumber = 12;
    p.ArmourName = "Armour of Faith";
    p.DeathKnightSkill = 12;
    p.DeathKnightUses = 2;
  });
  VisitorRecord visitor;
  visitor.VisitsToday = 2;
  return StatsFactsOf(host, visitor, 5, VisitState{});
}

// Text of the row from a 1-based column on, trailing blanks removed.
std::string Cell(const LocalScreen& screen, int row, int column) {
  std::string text = screen.RowText(row).substr(column - 1);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A row holding `left` from column 1 and `right` from `column`.
std::string Beside(std::string left, int column, const std::string& right) {
  left.resize(column - 1, ' ');
  return left + right;
}

std::string Draw(ScreenRig& rig, const StatsFacts& facts) {
  CalendarTime now;
  now.year = 2007;
  now.month = 8;
  now.day = 31;
  now.hour = 14;
  now.minute = 5;
  try {
    StatsScreen(rig.console, facts, now);
  } catch (const ProgramEnd& end) {
    ADD_FAILURE() << "the run ended with exit code " << end.exit_code;
  }
  return rig.screen.Picture();
}

TEST(StatsScreen, EveryCellOfTheUsualScreenStandsAtItsColumn) {
  ScreenRig rig;
  Draw(rig, SampleFacts());
  const LocalScreen& s = rig.screen;
  EXPECT_EQ(Cell(s, 1, 1).rfind("    Gareth's Stats...     ", 0), 0u) << Cell(s, 1, 1);
  EXPECT_EQ(Cell(s, 2, 1).substr(0, 6), "  =-=-");
  struct Expected {
    int row, column;
    std::string text;
  };
  const std::vector<Expected> cells = {
      {3, 1, "  Experience   : 1,234,567"},
      {3, 36, "  IGM Uses Today: 2 of 5"},
      {4, 1, "  Game Level   : 7"},
      {4, 36, "  Hit Points    : 95 of 1,200"},
      {5, 1, "  Forest Fights: 12"},
      {5, 36, "  Player Fights : 3"},
      {6, 1, "  Gold on Hand : 2,000,000,000"},
      {6, 36, "  Gold in Bank  : 45,000"},
      {7, 36, "  Weapon  [9]   : Blood Sword"},
      {8, 1, "  Defense      : 88"},
      {8, 36, "  Armour [12]   : Armour of Faith"},
      {9, 1, "  Charm        : 32,000"},
      {9, 36, "  Gems          : 14"},
      {10, 1, "  Children     : 3"},
      {10, 36, "  Sex           : Male"},
      {11, 1, "  Spouse's Name: NOT MARRIED"},
      {11, 36, "  Skills Class  : Death Knight"},
      {13, 1, "  Death Knight Skills: 12"},
      {13, 40, "Uses Today: 2"},
      {14, 1, "      Mystical Skills: None."},
      {14, 40, "Uses Today: 0"},
      {15, 1, "      Thieving Skills: None."},
      {15, 40, "Uses Today: 0"},
  };
  for (const Expected& cell : cells) {
    SCOPED_TRACE("row " + std::to_string(cell.row) + " column " + std::to_string(cell.column));
    EXPECT_EQ(Cell(s, cell.row, cell.column).substr(0, cell.text.size()), cell.text);
  }
  EXPECT_EQ(Cell(s, 7, 1), Beside("  Strength     : 130", 36, "  Weapon  [9]   : Blood Sword"));
  EXPECT_EQ(Cell(s, 12, 1), "");
  EXPECT_EQ(Cell(s, 16, 1), "");
  // No horse, no fairy, no orphans, no treats: nothing more, and no pause.
  EXPECT_EQ(Cell(s, 17, 1), "");
  EXPECT_EQ(rig.clock.slept_ms(), 0);
}

// Each case changes the sample and names cells that must (or must not) show.
struct StatsCase {
  const char* name;
  std::function<void(StatsFacts&)> change;
  int row, column;
  std::string text;  // "" = the row holds nothing from this column on
};

void PrintTo(const StatsCase& c, std::ostream* out) { *out << c.name; }

class StatsScreenCases : public ::testing::TestWithParam<StatsCase> {};

TEST_P(StatsScreenCases, ShowsTheCell) {
  const StatsCase& c = GetParam();
  ScreenRig rig;
  StatsFacts facts = SampleFacts();
  c.change(facts);
  Draw(rig, facts);
  const std::string cell = Cell(rig.screen, c.row, c.column);
  if (c.text.empty())
    EXPECT_EQ(cell, "");
  else
    EXPECT_EQ(cell, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, StatsScreenCases,
    ::testing::Values(
        StatsCase{"weapon10", [](StatsFacts& f) { f.weapon_number = 10; }, 7, 36,
                  "  Weapon [10]   : Blood Sword"},
        StatsCase{"armour3", [](StatsFacts& f) { f.armour_number = 3; }, 8, 36,
                  "  Armour  [3]   : Armour of Faith"},
        StatsCase{"no_kids", [](StatsFacts& f) { f.kids = 0; }, 10, 1,
                  Beside("  Children     : None.", 36, "  Sex           : Male")},
        StatsCase{"negative_kids", [](StatsFacts& f) { f.kids = -4; }, 10, 1,
                  Beside("  Children     : None.", 36, "  Sex           : Male")},
        StatsCase{"female", [](StatsFacts& f) { f.sex = 5; }, 10, 36, "  Sex           : Female"},
        StatsCase{"spouse", [](StatsFacts& f) { f.spouse_name = "Violet"; }, 11, 1,
                  Beside("  Spouse's Name: Violet", 36, "  Skills Class  : Death Knight")},
        StatsCase{"mastered", [](StatsFacts& f) { f.skills[0] = 40; }, 13, 1,
                  Beside("  Death Knight Skills: 40 (MASTERED)", 40, "Uses Today: 2")},
        StatsCase{"not_mastered", [](StatsFacts& f) { f.skills[0] = 39; }, 13, 1,
                  Beside("  Death Knight Skills: 39", 40, "Uses Today: 2")},
        StatsCase{"uses_only",
                  [](StatsFacts& f) {
                    f.skills[1] = 0;
                    f.uses[1] = 3;
                  },
                  14, 1, Beside("      Mystical Skills: 0", 40, "Uses Today: 3")},
        StatsCase{"signed_skill_byte", [](StatsFacts& f) { f.skills[2] = -56; }, 15, 1,
                  Beside("      Thieving Skills: None.", 40, "Uses Today: 0")},
        StatsCase{"horse_in_stable", [](StatsFacts& f) { f.horse = 1; }, 17, 1,
                  "  Your Horse is eating Oats in Kelwick's stable."},
        StatsCase{"departing_on_new_horse",
                  [](StatsFacts& f) {
                    f.horse = 1;
                    f.leaving = true;
                    f.meadow_horse_found = true;
                  },
                  17, 1, "  You are departing Kelwick's home, riding your NEW Horse."},
        StatsCase{"horse_2_shows_nothing",
                  [](StatsFacts& f) {
                    f.horse = 2;
                    f.fairy_horse_granted = false;
                    f.meadow_horse_found = true;
                  },
                  17, 1, ""},
        StatsCase{"fairy", [](StatsFacts& f) { f.fairy = true; }, 17, 1,
                  "  You have a Fairy sleeping in your pocket."},
        StatsCase{"one_orphan", [](StatsFacts& f) { f.kids_adopted = 1; }, 17, 1,
                  "  You have adopted 1 Orphan Kid so far today."},
        StatsCase{"many_orphans", [](StatsFacts& f) { f.kids_adopted = 101; }, 17, 1,
                  "  You have adopted 101 Orphan Kids so far today."}),
    [](const ::testing::TestParamInfo<StatsCase>& info) { return std::string(info.param.name); });

TEST(StatsScreen, UnknownClassLeavesTheRowOpenAndTheSkillsMoveUp) {
  ScreenRig rig;
  StatsFacts facts = SampleFacts();
  facts.skill_class = 0;
  Draw(rig, facts);
  EXPECT_EQ(Cell(rig.screen, 11, 1), "  Spouse's Name: NOT MARRIED");
  EXPECT_EQ(Cell(rig.screen, 12, 1), Beside("  Death Knight Skills: 12", 40, "Uses Today: 2"));
}

TEST(StatsScreen, TreatsOfTheDayAreListedInOrderThenPause) {
  ScreenRig rig;
  StatsFacts facts = SampleFacts();
  facts.had_drink = true;
  facts.had_dessert = true;
  facts.fairy_horse_granted = true;
  facts.horse = 1;
  Draw(rig, facts);
  EXPECT_EQ(Cell(rig.screen, 17, 1), "  Your NEW Horse is eating Oats in Kelwick's stable.");
  EXPECT_EQ(Cell(rig.screen, 18, 1), "  You were granted a Horse by the Fairies.");
  EXPECT_EQ(Cell(rig.screen, 19, 1), "  You enjoyed eating Kelwick's Dessert in the Kitchen.");
  EXPECT_EQ(Cell(rig.screen, 20, 1), "  You drank Kelwick's Beverage in the Kitchen.");
  EXPECT_EQ(Cell(rig.screen, 21, 1), "");
  EXPECT_EQ(rig.clock.slept_ms(), 2500);
}

}  // namespace
}  // namespace kw
