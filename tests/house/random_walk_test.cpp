// A random walk through the whole house: many visits in-process with random
// keys, random draws and random players (levels 1 to 12, stats at and near
// every cap, at 0, and out of range for the repairs to mend), checked after
// each visit by the files alone: every stat within its repaired range, every
// byte of the host record the module does not name unchanged, no running
// total wrapped, one visitor record per player, no lock or temporary file
// left. The visits are split into shards, so ctest runs them side by side.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/bounded_change.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

constexpr int kShards = 10;
constexpr int kWorldsPerShard = 5;
constexpr int kVisitsPerWorld = 20;  // 10 x 5 x 20 = 1,000 visits
constexpr int kPlayersPerWorld = 5;  // about four visits each a day
constexpr int kKeysPerVisit = 160;
// Keys of every menu and question of the house, and Enter for the MORE
// prompts, which take any key. E leads deeper in every room, so it comes
// often; the ways out (G, Q, H, X) rarely, so most visits reach the upper
// floor.
constexpr std::string_view kKeys = "EEEEEEEEEELLLRROOOOWWWMCVS1234567899TYNN\r\r\r\r\r\rGGQXH";

using Rng = std::mt19937_64;

int64_t Between(Rng& rng, int64_t low, int64_t high) {
  return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

// Half the time an ordinary value up to the cap, otherwise one of the edges.
template <typename Int>
Int Edgy(Rng& rng, int64_t cap, std::initializer_list<int64_t> edges) {
  if (Between(rng, 0, 1) == 0) return static_cast<Int>(Between(rng, 0, cap));
  const int64_t edge = *(edges.begin() + Between(rng, 0, static_cast<int64_t>(edges.size()) - 1));
  return Saturated<Int>(edge);
}

int16_t Stat16(Rng& rng) {
  return Edgy<int16_t>(rng, kStatCap, {0, 1, 3, 4, 5, 6, 31999, 32000, 32001, 32767, -1, -32768});
}
int32_t Stat32(Rng& rng) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return Edgy<int32_t>(rng, kTwoBillion,
                       {0, 1, 2, 1750000000, 1750000001, 1900000000, 1999999999, kTwoBillion,
                        kTwoBillion + 1, kMax, -1, -kMax - 1});
}
int8_t Skill(Rng& rng) { return Edgy<int8_t>(rng, 100, {0, 39, 40, 41, 99, 100, 101, 127, -1, -128}); }

void RandomPlayer(HostPlayerRecord& p, Rng& rng) {
  p.Level = Between(rng, 0, 3) != 0 ? static_cast<int16_t>(Between(rng, 1, 12))
                                    : Edgy<int16_t>(rng, 12, {0, -3, 13, 32767});
  for (int16_t* stat : {&p.HitPoints, &p.MaxHitPoints, &p.ForestFights, &p.PlayerFights,
                        &p.Defense, &p.Strength, &p.Charm, &p.Gems, &p.Lays, &p.Kids, &p.GamesWon,
                        &p.PlayerKills})
    *stat = Stat16(rng);
  for (int32_t* stat : {&p.Gold, &p.Bank, &p.Experience}) *stat = Stat32(rng);
  for (int8_t* skill : {&p.DeathKnightSkill, &p.MysticalSkill, &p.ThievingSkill, &p.DeathKnightUses,
                        &p.MysticalUses, &p.ThievingUses})
    *skill = Skill(rng);
  p.ArmourNumber = Edgy<int16_t>(rng, 15, {0, 15, 16, -1});
  p.WeaponNumber = Edgy<int16_t>(rng, 15, {0, 4, 5, 15, 16, -1});
  p.Horse = static_cast<int16_t>(Between(rng, 0, 2));
  p.Sex = static_cast<int8_t>(*(std::initializer_list<int>{0, 5, 3}.begin() + Between(rng, 0, 2)));
}

// How the visit ended: the module's own endings repair the stats on the way
// out; a caller who hung up inside the house leaves them as they stood,
// where a trade for a worse weapon or armour may have taken Strength or
// Defense below 0 (the next entry mends them).
enum class Ending { kRepaired, kHungUp };

void ExpectWithinRepairedRange(const HostPlayerRecord& p, Ending ending) {
  const int64_t traded_low = ending == Ending::kRepaired ? 0 : std::numeric_limits<int16_t>::min();
  struct Range {
    const char* name;
    int64_t value, low, high;
  };
  const Range ranges[] = {
      {"Level", p.Level, 1, 12},
      {"HitPoints", p.HitPoints, 0, kStatCap},
      {"MaxHitPoints", p.MaxHitPoints, 0, kStatCap},
      {"ForestFights", p.ForestFights, 0, kStatCap},
      {"PlayerFights", p.PlayerFights, 0, kStatCap},
      {"Defense", p.Defense, traded_low, kStatCap},
      {"Strength", p.Strength, traded_low, kStatCap},
      {"Charm", p.Charm, 0, kStatCap},
      {"Gems", p.Gems, 0, kStatCap},
      {"Lays", p.Lays, 0, kStatCap},
      {"Kids", p.Kids, 0, kStatCap},
      {"GamesWon", p.GamesWon, 0, kStatCap},
      {"PlayerKills", p.PlayerKills, 0, kStatCap},
      {"Gold", p.Gold, 0, kTwoBillion},
      {"Bank", p.Bank, 0, kTwoBillion},
      {"Experience", p.Experience, 0, kTwoBillion},
      {"DeathKnightSkill", p.DeathKnightSkill, 0, 100},
      {"MysticalSkill", p.MysticalSkill, 0, 100},
      {"ThievingSkill", p.ThievingSkill, 0, 100},
      {"DeathKnightUses", p.DeathKnightUses, 0, 100},
      {"MysticalUses", p.MysticalUses, 0, 100},
      {"ThievingUses", p.ThievingUses, 0, 100},
      {"ArmourNumber", p.ArmourNumber, 0, 15},
      {"WeaponNumber", p.WeaponNumber, 0, 15},
  };
  for (const Range& range : ranges) {
    EXPECT_GE(range.value, range.low) << range.name;
    EXPECT_LE(range.value, range.high) << range.name;
  }
}

// Totals the house only ever adds to, each of a player's records.
struct Totals {
  int64_t gold, charm, gems, max_hit_points, kids, skills, forest_fights, wisdom;
};
Totals TotalsOf(const VisitorRecord& v) {
  return {v.GoldCoins,   v.CharmGained, v.GemsFound,          v.MaxHitPointsGained,
          v.KidsAdopted, v.SkillPoints, v.ForestFightsGained, v.WisdomPoints};
}

// A visit can add at most this much to a total; it never takes any away
// but wisdom, by at most a greedy player's 500,000,000. A wrapped total
// shows as a jump outside these bounds.
void ExpectNoTotalWrapped(const Totals& before, const Totals& after) {
  for (auto [was, is] : {std::pair{before.gold, after.gold}, {before.charm, after.charm},
                         {before.gems, after.gems}, {before.max_hit_points, after.max_hit_points},
                         {before.kids, after.kids}, {before.skills, after.skills},
                         {before.forest_fights, after.forest_fights}})
    EXPECT_GE(is, was);
  EXPECT_GE(after.wisdom - before.wisdom, -500000000);
  EXPECT_LE(after.wisdom - before.wisdom, 250000000);
}

// Puts the player's running totals right under their types' limits, so the
// walk's gains meet them.
void NearTheLimits(const VisitWorld& world, const std::string& real_name, Rng& rng) {
  const std::string path = world.module_dir() + "KELWPLAY.DAT";
  std::vector<VisitorRecord> records = DecodeVisitorRecords(ReadBytes(path));
  std::string bytes;
  for (VisitorRecord& v : records) {
    if (v.RealName == real_name) {
      v.GoldCoins = std::numeric_limits<int32_t>::max() - static_cast<int32_t>(Between(rng, 0, 300000));
      for (int16_t* total : {&v.CharmGained, &v.GemsFound, &v.MaxHitPointsGained, &v.ForestFightsGained})
        *total = static_cast<int16_t>(32767 - Between(rng, 0, 60));
      v.KidsAdopted = static_cast<uint8_t>(Between(rng, 250, 255));
      v.SkillPoints = static_cast<uint8_t>(Between(rng, 254, 255));
      v.WisdomPoints = Between(rng, 0, 1) ? std::numeric_limits<int32_t>::min() + 1000
                                          : 499999000;
    }
    bytes += EncodeVisitorRecord(v);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Lock files (the last letter made an X) and half-written rewrites.
std::vector<std::string> LeftBehind(const std::string& directory) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.back() == 'X' || name.back() == 'x' || name.ends_with(".tmp")) left.push_back(name);
  }
  return left;
}

HostRecordBytes RecordBytes(const std::string& file, int record) {
  HostRecordBytes bytes{};
  std::copy_n(file.begin() + record * static_cast<long>(kHostRecordSize), kHostRecordSize,
              bytes.begin());
  return bytes;
}

class RandomWalk : public ::testing::TestWithParam<int> {};

TEST_P(RandomWalk, VisitsLeaveEveryRecordSound) {
  Rng rng(0x6B656C77ULL * 1000 + static_cast<uint64_t>(GetParam()));
  for (int w = 0; w < kWorldsPerShard; ++w) {
    std::vector<PlayerSpec> players;
    for (int i = 0; i < kPlayersPerWorld; ++i) {
      const uint64_t seed = rng();
      players.push_back({"Walker" + std::to_string(i), "Walker Number " + std::to_string(i),
                         [seed](HostPlayerRecord& p) {
                           Rng player_rng(seed);
                           RandomPlayer(p, player_rng);
                         }});
    }
    VisitWorld world(players);
    // Now and then a home board, and now and then a tight daily limit.
    world.WriteConfig(Between(rng, 0, 3) == 0 ? static_cast<int>(Between(rng, 0, 5)) : 5,
                      Between(rng, 0, 3) == 0 ? "castle DUNMERE" : "The Test Board");
    std::map<std::string, Totals> totals;
    for (int v = 0; v < kVisitsPerWorld; ++v) {
      const int record = static_cast<int>(Between(rng, 0, kPlayersPerWorld - 1));
      const std::string real_name = "Walker Number " + std::to_string(record);
      SCOPED_TRACE("shard " + std::to_string(GetParam()) + " world " + std::to_string(w) +
                   " visit " + std::to_string(v) + " player " + std::to_string(record));
      if (totals.count(real_name) && Between(rng, 0, 3) == 0) {
        NearTheLimits(world, real_name, rng);
        for (const VisitorRecord& visitor : world.VisitorsOnDisk())
          if (visitor.RealName == real_name) totals[real_name] = TotalsOf(visitor);
      }
      world.WriteHandOff(1, record);
      const std::string file_before = world.ReadHostFile("PLAYER.DAT");

      VisitOptions options;
      for (int k = 0; k < kKeysPerVisit; ++k)
        options.keys += kKeys[static_cast<size_t>(Between(rng, 0, kKeys.size() - 1))];
      options.key_spacing_ms = 2500;
      options.hang_up_after_keys = true;
      options.keep_pictures = false;
      options.random_seed = rng() | 1;
      const VisitResult result = RunVisit(world, options);
      // 0: the module's own end; 1: the caller hung up inside.
      ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 1) << result.exit_code;

      const std::string file_after = world.ReadHostFile("PLAYER.DAT");
      ASSERT_EQ(file_after.size(), file_before.size());
      const HostPlayerRecord player = world.PlayerOnDisk(record);
      ExpectWithinRepairedRange(player, result.exit_code == 0 ? Ending::kRepaired : Ending::kHungUp);
      // Only the named fields changed: laid over the bytes as they were,
      // they give the bytes as they are.
      HostPlayerRecord over_before = player;
      over_before.raw = RecordBytes(file_before, record);
      EXPECT_EQ(EncodeHostRecord(over_before), RecordBytes(file_after, record));
      for (int other = 0; other < kPlayersPerWorld; ++other) {
        if (other != record) {
          EXPECT_EQ(RecordBytes(file_after, other), RecordBytes(file_before, other));
        }
      }

      const std::vector<VisitorRecord> visitors = world.VisitorsOnDisk();
      bool found = false;
      for (const VisitorRecord& visitor : visitors) {
        if (visitor.RealName != real_name) continue;
        EXPECT_FALSE(found) << "two records for " << real_name;
        found = true;
        if (totals.count(real_name)) ExpectNoTotalWrapped(totals[real_name], TotalsOf(visitor));
        totals[real_name] = TotalsOf(visitor);
      }
      EXPECT_TRUE(found);
      EXPECT_EQ(visitors.size(), totals.size());
      EXPECT_EQ(LeftBehind(world.host_dir()), std::vector<std::string>{});
      EXPECT_EQ(LeftBehind(world.module_dir()), std::vector<std::string>{});
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomWalk, ::testing::Range(0, kShards));

}  // namespace
}  // namespace kw
