#include "visit/stats_screen.h"

#include <string>

#include "console/text.h"
#include "host/host_record.h"
#include "visit/context.h"

namespace kw {
namespace {

// Moves to a column of the row the cursor is on, so a cell stays beside the
// cell it belongs to.
void ToColumn(Console& console, int column) {
  console.GotoColRow(column, console.device().CursorRow());
}

void Row(Console& console, const std::string& left, const std::string& right) {
  console.WriteColor(left);
  ToColumn(console, kStatsRightColumn);
  console.WriteColorLine(right);
}

// "Weapon  [9]" and "Weapon [10]": one space less for two digits, so the
// brackets close in the same column.
std::string EquipmentCell(const char* label, int32_t number, const std::string& name) {
  std::string cell = std::string("  `0") + label + (number < 10 ? "  `#[`!" : " `#[`!");
  return cell + NumText(number) + "`#]   `#: `!" + name;
}

struct SkillRow {
  const char* label;
  const char* none_label;
};

constexpr SkillRow kSkillRows[] = {
    {"  `0Death Knight Skills`%: `$", "  `0Death Knight Skills`%: `!None."},
    {"  `0    Mystical Skills`%: `$", "  `0    Mystical Skills`%: `!None."},
    {"  `0    Thieving Skills`%: `$", "  `0    Thieving Skills`%: `!None."},
};

constexpr int kMasteredSkill = 40;

const char* ClassCell(int32_t skill_class) {
  switch (skill_class) {
    case 1: return "  `0Skills Class  `#: `$Death Knight";
    case 2: return "  `0Skills Class  `#: `$Mystical";
    case 3: return "  `0Skills Class  `#: `$Thieving";
    default: return nullptr;
  }
}

}  // namespace

void StatsScreen(Console& console, const StatsFacts& facts, const CalendarTime& now) {
  const std::string date = DateText(now);
  const std::string clock = ClockText(now);
  console.ClearScreen();

  console.WriteColorLine("  `$  " + facts.name + "'" + "`%s Stats...     `!" + date + "     `@" + clock);
  console.WriteColorLine(
      "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");

  Row(console, "  `0Experience   `#: `!" + CommaText(facts.experience),
      "  `$IGM Uses Today`#: `0" + NumText(facts.visits_today) + " `%of `@" +
          NumText(facts.max_visits_per_day));
  Row(console, "  `0Game Level   `#: `!" + NumText(facts.level),
      "  `0Hit Points    `#: `!" + CommaText(facts.hit_points) + " `%of `0" +
          CommaText(facts.max_hit_points));
  Row(console, "  `0Forest Fights`#: `!" + CommaText(facts.forest_fights),
      "  `0Player Fights `#: `!" + CommaText(facts.player_fights));
  Row(console, "  `0Gold on Hand `#: `!" + CommaText(facts.gold),
      "  `0Gold in Bank  `#: `!" + CommaText(facts.bank));
  Row(console, "  `0Strength     `#: `!" + CommaText(facts.strength) + "         ",
      EquipmentCell("Weapon", facts.weapon_number, facts.weapon_name));
  Row(console, "  `0Defense      `#: `!" + CommaText(facts.defense),
      EquipmentCell("Armour", facts.armour_number, facts.armour_name));
  Row(console, "  `0Charm        `#: `!" + CommaText(facts.charm),
      "  `0Gems          `#: `!" + CommaText(facts.gems));
  Row(console,
      facts.kids > 0 ? "  `0Children     `#: `!" + CommaText(facts.kids)
                     : std::string("  `0Children     `#: `!None."),
      facts.sex == 5 ? "  `0Sex           `#: `!Female" : "  `0Sex           `#: `!Male");

  const std::string spouse = facts.spouse_name == kBlank ? "`@NOT MARRIED" : facts.spouse_name;
  console.WriteColor("`0  Spouse's Name`#: `$" + spouse);
  ToColumn(console, kStatsRightColumn);
  // An unknown class writes nothing here and no line end: the blank line
  // below ends the row.
  if (const char* class_cell = ClassCell(facts.skill_class)) console.WriteColorLine(class_cell);
  console.BlankLines(1);

  for (size_t i = 0; i < 3; ++i) {
    const int8_t skill = facts.skills[i];
    const int8_t uses = facts.uses[i];
    if (skill > 0 || uses > 0) {
      std::string cell = kSkillRows[i].label + NumText(skill);
      if (skill >= kMasteredSkill) cell += " `!(`#MASTERED`!)";
      console.WriteColor(cell);
    } else {
      console.WriteColor(kSkillRows[i].none_label);
    }
    ToColumn(console, kStatsUsesColumn);
    console.WriteColorLine("`0Uses Today`%: `$" + NumText(uses));
  }
  console.BlankLines(1);

  if (facts.horse == 1) {
    const std::string horse = facts.meadow_horse_found || facts.fairy_horse_granted
                                  ? "`%NEW `$Horse"
                                  : "`$Horse";
    if (facts.leaving)
      console.WriteColorLine("  `!You are departing `0Kelwick's `!home, riding your " + horse + ".");
    else
      console.WriteColorLine("  `!Your " + horse + " `!is eating `%Oats `!in `0Kelwick's `!stable.");
  }
  if (facts.fairy) console.WriteColorLine("  `0You have a `!Fairy `0sleeping in your pocket.");
  if (facts.kids_adopted == 1)
    console.WriteColorLine("  `0You have adopted `$" + NumText(1) + " `!Orphan Kid `0so far today. ");
  else if (facts.kids_adopted > 1)
    console.WriteColorLine("  `0You have adopted `$" + CommaText(facts.kids_adopted) +
                           " `!Orphan Kids `0so far today. ");

  if (facts.had_dessert || facts.had_food || facts.had_drink || facts.fairy_horse_granted) {
    if (facts.fairy_horse_granted)
      console.WriteColorLine("  `0You were granted a `!Horse `0by the `%Fairies.");
    if (facts.had_dessert)
      console.WriteColorLine("  `0You enjoyed eating `!Kelwick's Dessert `0in the Kitchen.");
    if (facts.had_food) console.WriteColorLine("  `0You ate `!Kelwick's Dinner `0in the Kitchen.");
    if (facts.had_drink)
      console.WriteColorLine("  `0You drank `!Kelwick's Beverage `0in the Kitchen.");
    console.BlankLines(1);
    console.Pause(2500);
  }

  console.BlankLines(1);
  console.WriteColor("  ");
  console.MorePrompt();
}

StatsFacts StatsFactsOf(const HostState& host_state, const VisitorRecord& visitor,
                        int max_visits_per_day, const VisitState& state) {
  const HostPlayerRecord& host = host_state.record;
  StatsFacts facts;
  facts.name = host.Name;
  facts.experience = host.Experience;
  facts.level = host.Level;
  facts.hit_points = host.HitPoints;
  facts.max_hit_points = host.MaxHitPoints;
  facts.forest_fights = host.ForestFights;
  facts.player_fights = host.PlayerFights;
  facts.gold = host.Gold;
  facts.bank = host.Bank;
  facts.strength = host.Strength;
  facts.defense = host.Defense;
  facts.charm = host.Charm;
  facts.gems = host.Gems;
  facts.kids = host.Kids;
  facts.weapon_number = host.WeaponNumber;
  facts.weapon_name = host.WeaponName;
  facts.armour_number = host.ArmourNumber;
  facts.armour_name = host.ArmourName;
  facts.sex = host.Sex;
  facts.skill_class = host.Class;
  facts.skills = {host.DeathKnightSkill, host.MysticalSkill, host.ThievingSkill};
  facts.uses = {host.DeathKnightUses, host.MysticalUses, host.ThievingUses};
  facts.horse = host.Horse;
  facts.visits_today = visitor.VisitsToday;
  facts.max_visits_per_day = max_visits_per_day;
  facts.kids_adopted = visitor.KidsAdopted;
  facts.had_dessert = visitor.HadDessert != 0;
  facts.had_food = visitor.HadFood != 0;
  facts.had_drink = visitor.HadDrink != 0;
  facts.fairy = host_state.Fairy;
  facts.leaving = state.Leaving;
  facts.meadow_horse_found = state.MeadowHorseFound;
  facts.fairy_horse_granted = state.FairyHorseGranted;
  facts.spouse_name = host_state.SpouseName;
  return facts;
}

void StatsScreen(VisitContext& visit) {
  FindSpouse(visit.host, visit.clock);
  StatsScreen(visit.console,
              StatsFactsOf(visit.host, visit.visitor.record, visit.config.MaxVisitsPerDay,
                           visit.state),
              visit.clock.Now());
}

}  // namespace kw
