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

#include <functional>

#include "module/host_record.h"

namespace kw {

using PlayerChange = std::function<void(HostPlayerRecord&)>;

inline constexpr const char* kVisitorName = "Gareth";
inline constexpr const char* kVisitorRealName = "Gareth Lund";

enum class PlayerPreset {
  kVisitor,       // Gareth at level 5, on line, a Death Knight: the usual caller
  kNewCharacter,  // the visitor as the host starts a character: level 1, off line, no skills
};

inline HostPlayerRecord TestPlayer(const HostRecordBytes& background,
                                   const PlayerChange& change = {},
                                   PlayerPreset preset = PlayerPreset::kVisitor) {
  HostPlayerRecord p = DecodeHostRecord(background);
  p.Name = kVisitorName;
  p.RealName = kVisitorRealName;
  p.HitPoints = 50;
  p.MaxHitPoints = 60;
  p.WeaponNumber = 3;
  p.WeaponName = "Short Sword";
  p.ForestFights = 10;
  p.PlayerFights = 3;
  p.Gold = 1000;
  p.Bank = 5000;
  p.Defense = 40;
  p.Strength = 50;
  p.Charm = 10;
  p.Level = 5;
  p.ArmourName = "Coat";
  p.ArmourNumber = 1;
  p.LifeState = 1;
  p.Gems = 4;
  p.Experience = 9000;
  p.Sex = 0;
  p.Lays = 0;
  p.OnNow = 1;
  p.Class = 1;
  p.Horse = 0;
  p.Kids = 0;
  p.GamesWon = 0;
  p.DeathKnightSkill = 4;
  p.MysticalSkill = 0;
  p.ThievingSkill = 0;
  p.DeathKnightUses = 1;
  p.MysticalUses = 0;
  p.ThievingUses = 0;
  p.MarriedTo = -1;
  p.PlayerKills = 0;
  if (preset == PlayerPreset::kNewCharacter) {
    p.HitPoints = 20;
    p.MaxHitPoints = 20;
    p.WeaponNumber = 1;
    p.WeaponName = "Stick";
    p.ForestFights = 15;
    p.Gold = 500;
    p.Bank = 0;
    p.Defense = 1;
    p.Strength = 10;
    p.Charm = 1;
    p.Level = 1;
    p.Gems = 0;
    p.Experience = 1;
    p.OnNow = 0;
    p.DeathKnightSkill = 0;
    p.DeathKnightUses = 0;
  }
  if (change) change(p);
  return p;
}

}  // namespace kw
