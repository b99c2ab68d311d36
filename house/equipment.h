// The armour and weapon tables, and the trades that put a new item into the
// host record: the coat rack's armour and the living-room wall's weapon.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/host_record.h"
#include "platform/random.h"
#include "visitors/visitor_record.h"

namespace kw {

struct EquipmentItem {
  const char* shown;   // in an offer
  const char* stored;  // in the host record's 20-character name field
  int16_t worth;       // Defense of an armour, Strength of a weapon
};

// Numbers 0 to 15 are the host game's own; 16 is the house's item, stored
// as number 15 under its own name.
inline constexpr int kHouseItem = 16;
inline constexpr int kHighestHostItem = 15;

extern const std::array<EquipmentItem, kHouseItem + 1> kArmourTable;
extern const std::array<EquipmentItem, kHouseItem + 1> kWeaponTable;

// The row of a number: 16 and above are the house's item; a number below 0
// (which the stat repair never lets through) reads as 0.
const EquipmentItem& ArmourItem(int number);
const EquipmentItem& WeaponItem(int number);
std::string ArmourDisplayName(int number);
std::string WeaponDisplayName(int number);

// A stat moved by the difference in worth of two items, capped at 32000
// above and held at the 16-bit field's limit below.
int16_t TradedStat(int16_t stat, int old_worth, int new_worth);

// Puts armour `new_number` on the player: name, number and Defense, with the
// message of the change. Saves nothing.
void TradeArmour(HostPlayerRecord& player, Console& console, int old_number, int new_number);

// What the dropped-weapon mishap takes: 5% of Strength (at most 500, down
// to 0) and half the hit points (at most 8000, down to 1), each rounded half
// to even.
struct MishapLosses {
  int64_t strength = 0;
  int64_t hit_points = 0;
};
MishapLosses DroppedWeaponLosses(int16_t strength, int16_t hit_points);

// Puts weapon `new_number` in the player's hand: name, number and Strength,
// with the message of the change; then one draw for the dropped-weapon
// mishap, on every trade. A mishap's losses are taken from the player and
// from the running totals and returned, for its message; saves nothing.
std::optional<MishapLosses> TradeWeapon(HostPlayerRecord& player, VisitorRecord& visitor,
                                        Console& console, RandomSource& random, int old_number,
                                        int new_number);
// The mishap's message, with what it took and what is left.
void DroppedWeaponText(const HostPlayerRecord& player, Console& console, MishapLosses losses);

}  // namespace kw
