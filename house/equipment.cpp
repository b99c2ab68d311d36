#include "house/equipment.h"

#include <algorithm>

#include "console/text.h"
#include "host/bounded_change.h"

namespace kw {

const std::array<EquipmentItem, kHouseItem + 1> kArmourTable = {{
    {"Skin", "Skin", 0},
    {"Coat", "Coat", 1},
    {"Heavy Coat", "Heavy Coat", 3},
    {"Leather Vest", "Leather Vest", 10},
    {"Bronze Armour", "Bronze Armour", 15},
    {"Iron Armour", "Iron Armour", 25},
    {"Graphite Armour", "Graphite Armour", 35},
    {"Erdrick's Armour", "Erdricks Armour", 50},
    {"Armour of Death", "Armour of Death", 75},
    {"Able's Armour", "Able's Armour", 100},
    {"Full Body Armour", "Full Body Armour", 150},
    {"Blood Armour", "Blood Armour", 225},
    {"Magic Protection", "Magic Protection", 300},
    {"Belar's Mail", "Belar's Mail", 400},
    {"Golden Armour", "Golden Armour", 600},
    {"Armour of Lore", "Armour of Lore", 1000},
    {"Kelwick's Armour", "Kelwick's Armour", 1200},
}};

const std::array<EquipmentItem, kHouseItem + 1> kWeaponTable = {{
    {"Fists", "Fists", 0},
    {"Stick", "Stick", 5},
    {"Dagger", "Dagger", 10},
    {"Short Sword", "Short Sword", 20},
    {"Long Sword", "Long Sword", 30},
    {"Huge Axe", "Huge Axe", 40},
    {"Bone Cruncher", "Bone Cruncher", 60},
    {"Twin Swords", "Twin Swords", 80},
    {"Power Axe", "Power Axe", 120},
    {"Able's Sword", "Able's Sword", 180},
    {"Wan's Weapon", "Wan's Weapon", 250},
    {"Spear of Gold", "Spear of Gold", 350},
    {"Crystal Shard", "Crystal Shard", 500},
    {"Niras's Teeth", "Nira's Teeth", 800},
    {"Blood Sword", "Blood Sword", 1200},
    {"Death Sword", "Death Sword", 1800},
    {"Kelwick's Sword", "Kelwick's Sword", 2000},
}};

namespace {

// The parts of a trade that differ between armour and weapons.
struct TradeKind {
  const std::array<EquipmentItem, kHouseItem + 1>& table;
  std::string HostPlayerRecord::*name;
  int16_t HostPlayerRecord::*number;
  int16_t HostPlayerRecord::*stat;
  const char* points;  // " `%Defense Points!" and its like
  const char* no_change;
};

const TradeKind kArmourTrade = {kArmourTable, &HostPlayerRecord::ArmourName,
                                &HostPlayerRecord::ArmourNumber, &HostPlayerRecord::Defense,
                                " `%Defense Points!",
                                "           `!You had NO change in your `%Defense Points."};
const TradeKind kWeaponTrade = {kWeaponTable, &HostPlayerRecord::WeaponName,
                                &HostPlayerRecord::WeaponNumber, &HostPlayerRecord::Strength,
                                " `%Strength Points!",
                                "           `!You had NO change in your `%Strength Points."};

const EquipmentItem& Row(const std::array<EquipmentItem, kHouseItem + 1>& table, int number) {
  return table[static_cast<size_t>(std::clamp(number, 0, kHouseItem))];
}

void Trade(const TradeKind& kind, HostPlayerRecord& player, Console& console, int old_number,
           int new_number) {
  const EquipmentItem& old_item = Row(kind.table, old_number);
  const EquipmentItem& new_item = Row(kind.table, new_number);
  player.*kind.name = new_item.stored;
  int16_t& stat = player.*kind.stat;
  const int16_t before = stat;
  stat = TradedStat(stat, old_item.worth, new_item.worth);
  player.*kind.number = static_cast<int16_t>(std::clamp(new_number, 0, kHighestHostItem));

  const int32_t change = stat - before;
  console.BlankLines(1);
  if (change > 0)
    console.WriteColorLine("           `!You `0GAINED `$" + CommaText(change) + kind.points);
  else if (change < 0)
    console.WriteColorLine("           `!You `0LOST `$" + CommaText(-change) + kind.points);
  else
    console.WriteColorLine(kind.no_change);
  console.BlankLines(1);
}

// Weapons above this number can slip from the player's hands.
constexpr int kHeaviestSafeWeapon = 4;

MishapLosses DropWeapon(HostPlayerRecord& player, VisitorRecord& visitor) {
  const MishapLosses losses = DroppedWeaponLosses(player.Strength, player.HitPoints);
  ChangeStat(player.Strength, -losses.strength);
  ChangeStat(player.HitPoints, -losses.hit_points);
  if (losses.strength > 0) ChangeStat(visitor.StrengthGained, -losses.strength);
  if (losses.hit_points > 0) ChangeStat(visitor.HitPointsGained, -losses.hit_points);
  return losses;
}

}  // namespace

void DroppedWeaponText(const HostPlayerRecord& player, Console& console, MishapLosses losses) {
  const auto comma = [](int64_t n) { return CommaText(static_cast<int32_t>(n)); };
  console.WriteColorLine("  `0An awful thing happens while you are admiring your brand");
  console.WriteColorLine("  `0new `$" + player.WeaponName + ".  `0It suddenly slips out of your");
  console.WriteColorLine("  `0sweaty hands, and falls right on top of your feet`@!!  `@OUCH`%!! ");
  console.BlankLines(1);
  console.WriteColorLine("    `%You `@LOSE `$" + comma(losses.strength) + " `#Strength Points`%!");
  console.WriteColorLine("    `%Due to blood loss, you `@LOSE `$" + comma(losses.hit_points) +
                         " `#Hit-Points`%!");
  console.BlankLines(1);
  console.WriteColorLine("  `0You have `$" + CommaText(player.HitPoints) +
                         " `#Hit-Points `0left`%!");
  console.WriteColorLine("  `%You have `$" + CommaText(player.Strength) + " `#Strength Points`%!");
  console.BlankLines(1);
  console.WriteColorLine("    `%You pick up your weapon from the floor, and use some ");
  console.WriteColorLine("    `%cloth you find to bandage your wounded feet with.  ");
}

const EquipmentItem& ArmourItem(int number) { return Row(kArmourTable, number); }
const EquipmentItem& WeaponItem(int number) { return Row(kWeaponTable, number); }
std::string ArmourDisplayName(int number) { return ArmourItem(number).shown; }
std::string WeaponDisplayName(int number) { return WeaponItem(number).shown; }

int16_t TradedStat(int16_t stat, int old_worth, int new_worth) {
  const int64_t moved = int64_t{stat} - old_worth + new_worth;
  return static_cast<int16_t>(std::clamp<int64_t>(moved, INT16_MIN, kStatCap));
}

MishapLosses DroppedWeaponLosses(int16_t strength, int16_t hit_points) {
  MishapLosses losses;
  losses.strength = BoundedLoss(strength, std::min<int64_t>(Rounded(strength, 5, 100), 500), 0);
  losses.hit_points =
      BoundedLoss(hit_points, std::min<int64_t>(Rounded(hit_points, 1, 2), 8000), 1);
  return losses;
}

void TradeArmour(HostPlayerRecord& player, Console& console, int old_number, int new_number) {
  Trade(kArmourTrade, player, console, old_number, new_number);
}

std::optional<MishapLosses> TradeWeapon(HostPlayerRecord& player, VisitorRecord& visitor,
                                        Console& console, RandomSource& random, int old_number,
                                        int new_number) {
  Trade(kWeaponTrade, player, console, old_number, new_number);
  const int roll = random.Random(4) + 1;
  if (player.WeaponNumber > kHeaviestSafeWeapon && roll == 2) return DropWeapon(player, visitor);
  return std::nullopt;
}

}  // namespace kw
