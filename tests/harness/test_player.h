// (Header only: the benchmarks include it without the harness library.)
//
// The one player record of the tests: a level-5 character with every field
// the module names set to an ordinary value, laid over background bytes the
// test chooses (a pattern or random bytes, so carried-through bytes are
// exercised), then the test's own changes. A test states only the fields it
// is about:
//
//   HostPlayerRecord player = TestPlayer(bytes, [](HostPlayerRecord& p) { p.Level = 10; });
#pragma once

#include <functional>

#include "module/host_record.h"

namespace kw {

using PlayerChange = std::function<void(HostPlayerRecord&)>;

inline HostPlayerRecord TestPlayer(const HostRecordBytes& background,
                                   const PlayerChange& change = {}) {
  HostPlayerRecord p = DecodeHostRecord(background);
  p.Name = "Gareth";
  p.RealName = "Gareth Lund";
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
  if (change) change(p);
  return p;
}

}  // namespace kw
