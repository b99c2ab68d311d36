// (Header only: the benchmarks include it without the harness library.)
//
// The one builder of the tests' player records: a preset (every field the
// module names set to an ordinary value) laid over background bytes the test
// chooses (a pattern or random bytes, so carried-through bytes are exercised),
// then the test's own changes. A test states only the fields it is about:
//
//   HostPlayerRecord player = TestPlayer(bytes, [](HostPlayerRecord& p) { p.Level = 10; });
//   HostPlayerRecord fresh = TestPlayer(bytes, {}, PlayerPreset::kNewCharacter);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/host_record.h"

namespace kw {

using PlayerChange = std::function<void(HostPlayerRecord&)>;

inline constexpr const char* kVisitorName = "Gareth";
inline constexpr const char* kVisitorRealName = "Gareth Lund";

enum class PlayerPreset {
  kVisitor,       // Gareth at level 5, on line, a Death Knight: the usual caller
  kNewCharacter,  // the visitor as the host starts a character: level 1, off line, no skills
};

// The fields in which the presets differ, one row per preset.
struct PresetFields {
  int16_t HitPoints, MaxHitPoints, WeaponNumber;
  const char* WeaponName;
  int16_t ForestFights;
  int32_t Gold, Bank;
  int16_t Defense, Strength, Charm, Level, Gems;
  int32_t Experience;
  int8_t OnNow, DeathKnightSkill, DeathKnightUses;
};
inline constexpr PresetFields kPresetFields[] = {
    /* kVisitor */ {50, 60, 3, "Short Sword", 10, 1000, 5000, 40, 50, 10, 5, 4, 9000, 1, 4, 1},
    /* kNewCharacter */ {20, 20, 1, "Stick", 15, 500, 0, 1, 10, 1, 1, 0, 1, 0, 0, 0},
};

inline HostPlayerRecord TestPlayer(const HostRecordBytes& background,
                                   const PlayerChange& change = {},
                                   PlayerPreset preset = PlayerPreset::kVisitor) {
  const PresetFields& f = kPresetFields[static_cast<size_t>(preset)];
  HostPlayerRecord p = DecodeHostRecord(background);
  p.Name = kVisitorName;
  p.RealName = kVisitorRealName;
  p.HitPoints = f.HitPoints;
  p.MaxHitPoints = f.MaxHitPoints;
  p.WeaponNumber = f.WeaponNumber;
  p.WeaponName = f.WeaponName;
  p.ForestFights = f.ForestFights;
  p.PlayerFights = 3;
  p.Gold = f.Gold;
  p.Bank = f.Bank;
  p.Defense = f.Defense;
  p.Strength = f.Strength;
  p.Charm = f.Charm;
  p.Level = f.Level;
  p.ArmourName = "Coat";
  p.ArmourNumber = 1;
  p.LifeState = 1;
  p.Gems = f.Gems;
  p.Experience = f.Experience;
  p.Sex = 0;
  p.Lays = 0;
  p.OnNow = f.OnNow;
  p.Class = 1;
  p.Horse = 0;
  p.Kids = 0;
  p.GamesWon = 0;
  p.DeathKnightSkill = f.DeathKnightSkill;
  p.MysticalSkill = 0;
  p.ThievingSkill = 0;
  p.DeathKnightUses = f.DeathKnightUses;
  p.MysticalUses = 0;
  p.ThievingUses = 0;
  p.MarriedTo = -1;
  p.PlayerKills = 0;
  if (change) change(p);
  return p;
}

}  // namespace kw
