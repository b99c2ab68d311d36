// The six reward operations: the stat, the running total and the lines the
// player reads, at ordinary values and at the cap.
#include "house/rewards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "house/kitchen_items.h"
#include "tests/harness/test_player.h"
#include "tests/host/recording_device.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

struct Case {
  const char* name;
  Reward reward;
  int16_t HostPlayerRecord::*stat;
  int16_t VisitorRecord::*total;
  int stat_before, amount;
  int stat_after, total_after;
  Lines lines;
};

TEST(Rewards, Cases) {
  using H = HostPlayerRecord;
  using V = VisitorRecord;
  const Case cases[] = {
      {"forest fights", Reward::kForestFights, &H::ForestFights, &V::ForestFightsGained, 10, 15,
       25, 15,
       {"", "      `!You `@GAIN `$15 `0Forest Fights.", "", "<pause 2000>"}},
      {"forest fights at the cap still say so", Reward::kForestFights, &H::ForestFights,
       &V::ForestFightsGained, 32000, 15, 32000, 0,
       {"", "      `!You `@GAIN `$0 `0Forest Fights.", "", "<pause 2000>"}},
      {"gems with commas", Reward::kGems, &H::Gems, &V::GemsFound, 0, 1500, 1500, 1500,
       {"", "      `!You `@GAIN `$1,500 `%precious Gem stones `%-- `0Diamonds`%!!",
        "      `!You quickly add them to your `#Gems Pouch.", "", "<pause 2000>"}},
      {"defense near the cap", Reward::kDefense, &H::Defense, &V::DefenseGained, 31990, 36,
       32000, 10, {"", "      `!You `@GAIN `$10 `0Defense Points.", "", "<pause 2000>"}},
      {"max hit points near the cap", Reward::kMaxHitPoints, &H::MaxHitPoints,
       &V::MaxHitPointsGained, 31970, 48, 32000, 30,
       {"", "        `%You `$GAIN `030 `!Max Hit-Points!", "<pause 2000>"}},
      {"max hit points above the cap: silent, not counted", Reward::kMaxHitPoints,
       &H::MaxHitPoints, &V::MaxHitPointsGained, 32010, 48, 32000, 0, {"<pause 2000>"}},
      {"strength", Reward::kStrength, &H::Strength, &V::StrengthGained, 50, 15, 65, 15,
       {"", "        `%You `$GAIN `015 `!Strength Points!", "<pause 2000>"}},
      {"strength above the cap is lost and counted", Reward::kStrength, &H::Strength,
       &V::StrengthGained, 32005, 15, 32000, -5,
       {"", "        `%You `#LOST `0-5 `!Strength Points!", "<pause 2000>"}},
      {"charm", Reward::kCharm, &H::Charm, &V::CharmGained, 10, 36, 46, 36,
       {"", "          `%You `$GAIN `036 `!Charm Points!", "<pause 2000>"}},
      {"charm above the cap: silent, not counted", Reward::kCharm, &H::Charm, &V::CharmGained,
       32001, 36, 32000, 0, {"<pause 2000>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostPlayerRecord player =
        TestPlayer({}, [&](HostPlayerRecord& p) { p.*c.stat = static_cast<int16_t>(c.stat_before); });
    VisitorRecord visitor;
    RecordingConsole screen;
    const int16_t hit_points = player.HitPoints;
    GiveReward(c.reward, c.amount, player, visitor, screen.console);
    EXPECT_EQ(player.*c.stat, c.stat_after);
    EXPECT_EQ(visitor.*c.total, c.total_after);
    EXPECT_EQ(player.HitPoints, hit_points);
    EXPECT_EQ(screen.device.Transcript(), c.lines);
  }
}

TEST(KitchenItems, NamesAreCutTo22Characters) {
  const KitchenEventTexts& glass = KitchenEventOf(KitchenEvent::kGlass);
  const KitchenEventTexts& plate = KitchenEventOf(KitchenEvent::kPlate);
  const KitchenEventTexts& saucer = KitchenEventOf(KitchenEvent::kSaucer);
  EXPECT_EQ(KitchenItemName(glass, 3, 3), "`%Jack Daniels Whiskey");
  EXPECT_EQ(KitchenItemName(plate, 3, 1), "`%Chicken Noodle Soup`");
  EXPECT_EQ(KitchenItemName(saucer, 1, 1), "`%Chocolate Cake`0");
  EXPECT_EQ(KitchenItemName(glass, 1, 1), "`Mountain Dew`0");
  // The lone backtick before the line's own "`%!" is no text of its own.
  EXPECT_EQ(StripTilde(KitchenItemName(plate, 3, 1) + "`%!", BacktickCodes::kOn),
            "Chicken Noodle Soup!");
  EXPECT_EQ(StripTilde(KitchenItemName(glass, 1, 1), BacktickCodes::kOn), "Mountain Dew");
}

}  // namespace
}  // namespace kw
