// The equipment tables and the two trades, on records in memory: the record
// after the trade and the lines the player reads.
#include "house/equipment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/test_player.h"
#include "tests/host/recording_device.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

TEST(Equipment, ShownAndStoredNamesDifferInOneRowEach) {
  EXPECT_EQ(ArmourDisplayName(7), "Erdrick's Armour");
  EXPECT_STREQ(kArmourTable[7].stored, "Erdricks Armour");
  EXPECT_EQ(WeaponDisplayName(13), "Niras's Teeth");
  EXPECT_STREQ(kWeaponTable[13].stored, "Nira's Teeth");
  for (int n = 0; n <= kHouseItem; ++n) {
    if (n == 7 || n == 13) continue;
    EXPECT_STREQ(kArmourTable[n].shown, kArmourTable[n].stored) << n;
    EXPECT_STREQ(kWeaponTable[n].shown, kWeaponTable[n].stored) << n;
  }
  EXPECT_EQ(ArmourDisplayName(16), "Kelwick's Armour");
  EXPECT_EQ(ArmourDisplayName(40), "Kelwick's Armour");
  EXPECT_EQ(WeaponDisplayName(17), "Kelwick's Sword");
  EXPECT_EQ(ArmourItem(16).worth, 1200);
  EXPECT_EQ(WeaponItem(16).worth, 2000);
  EXPECT_EQ(WeaponItem(-3).worth, 0);
}

struct ArmourCase {
  const char* name;
  int defense, old_number, new_number;
  int defense_after, number_after;
  const char* stored_name;
  const char* message;
};

TEST(TradeArmour, Cases) {
  const ArmourCase cases[] = {
      {"up to the house's armour at the cap", 31000, 3, 16, 32000, 15, "Kelwick's Armour",
       "           `!You `0GAINED `$1,000 `%Defense Points!"},
      {"shown with an apostrophe, stored without", 100, 6, 7, 115, 7, "Erdricks Armour",
       "           `!You `0GAINED `$15 `%Defense Points!"},
      {"down reports the loss as a positive number", 200, 10, 2, 53, 2, "Heavy Coat",
       "           `!You `0LOST `$147 `%Defense Points!"},
      {"the same worth", 12, 3, 3, 12, 3, "Leather Vest",
       "           `!You had NO change in your `%Defense Points."},
      {"already at the cap", 32000, 15, 16, 32000, 15, "Kelwick's Armour",
       "           `!You had NO change in your `%Defense Points."},
      // Worn since the coat rack stored it as 15: worth 1000, not 1200.
      {"house armour held as 15", 1500, 15, 1, 501, 1, "Coat",
       "           `!You `0LOST `$999 `%Defense Points!"},
  };
  for (const ArmourCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostPlayerRecord player = TestPlayer({}, [&](HostPlayerRecord& p) {
      p.Defense = static_cast<int16_t>(c.defense);
      p.ArmourNumber = static_cast<int16_t>(c.old_number);
    });
    RecordingConsole screen;
    TradeArmour(player, screen.console, c.old_number, c.new_number);
    EXPECT_EQ(player.Defense, c.defense_after);
    EXPECT_EQ(player.ArmourNumber, c.number_after);
    EXPECT_EQ(player.ArmourName, c.stored_name);
    EXPECT_EQ(screen.device.Transcript(), (Lines{"", c.message, ""}));
  }
}

TEST(TradedStat, StaysWithinTheCapAndTheFieldWhateverTheStart) {
  EXPECT_EQ(TradedStat(32767, 0, 1200), 32000);
  EXPECT_EQ(TradedStat(-32000, 1800, 0), -32768);
  EXPECT_EQ(TradedStat(5, 1000, 1), -994);
}

// One weapon trade with the given mishap draw (0..3; 1 is the mishap's).
struct WeaponRig {
  explicit WeaponRig(int draw, PlayerChange change) : random({draw}) {
    player = TestPlayer({}, change);
  }
  // As the wall trades: the records are saved between the trade and the
  // mishap's message.
  void Trade(int new_number) {
    if (const std::optional<MishapLosses> losses =
            TradeWeapon(player, visitor, screen.console, random, player.WeaponNumber, new_number)) {
      ++saves;
      lines_at_save = screen.device.Transcript().size();
      saved = player;
      DroppedWeaponText(player, screen.console, *losses);
    }
    screen.console.BlankLines(1);
  }
  HostPlayerRecord player;
  VisitorRecord visitor;
  RecordingConsole screen;
  ScriptedRandom random;
  int saves = 0;
  size_t lines_at_save = 0;
  HostPlayerRecord saved;
};

constexpr int kMishapDraw = 1;  // Random(4) + 1 == 2

TEST(TradeWeapon, TheDrawIsMadeOnEveryTradeAndOnlyHeavyWeaponsFall) {
  struct Row {
    const char* name;
    int old_number, new_number, draw;
    bool mishap;
  };
  const Row rows[] = {
      {"down to a stick", 9, 1, kMishapDraw, false},
      {"up to the long sword", 3, 4, kMishapDraw, false},
      {"up to the axe", 4, 5, kMishapDraw, true},
      {"to the house's sword, held as 15", 15, 16, kMishapDraw, true},
      {"a heavy weapon, other draws", 6, 7, 0, false},
      {"a heavy weapon, draw 3", 6, 7, 2, false},
      {"a heavy weapon, draw 4", 6, 7, 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WeaponRig rig(r.draw, [&](HostPlayerRecord& p) { p.WeaponNumber = static_cast<int16_t>(r.old_number); });
    rig.Trade(r.new_number);
    EXPECT_EQ(rig.random.asked(), std::vector<int32_t>{4});
    EXPECT_EQ(rig.saves, r.mishap ? 1 : 0);
  }
}

TEST(TradeWeapon, DownReportsTheLossAsAPositiveNumber) {
  WeaponRig rig(0, [](HostPlayerRecord& p) {
    p.WeaponNumber = 9;
    p.Strength = 500;
  });
  rig.Trade(3);
  EXPECT_EQ(rig.player.Strength, 340);
  EXPECT_EQ(rig.player.WeaponName, "Short Sword");
  EXPECT_EQ(rig.screen.device.Transcript(),
            (Lines{"", "           `!You `0LOST `$160 `%Strength Points!", "", ""}));
}

TEST(TradeWeapon, TheSameWorthIsNoChange) {
  WeaponRig rig(0, [](HostPlayerRecord& p) { p.WeaponNumber = 7; });
  rig.Trade(7);
  EXPECT_EQ(rig.player.Strength, 50);
  EXPECT_EQ(rig.screen.device.Transcript(),
            (Lines{"", "           `!You had NO change in your `%Strength Points.", "", ""}));
}

TEST(TradeWeapon, TheMishapSavesBothRecordsBeforeItsMessage) {
  WeaponRig rig(kMishapDraw, [](HostPlayerRecord& p) {
    p.WeaponNumber = 12;
    p.Strength = 10;
    p.HitPoints = 7;
  });
  rig.visitor.StrengthGained = 20;
  rig.visitor.HitPointsGained = -3;
  rig.Trade(13);
  // Strength 10 - 500 + 800 = 310; 5% is 15.5, to the even 16. Half of 7
  // hit points is 3.5, to the even 4.
  EXPECT_EQ(rig.player.Strength, 294);
  EXPECT_EQ(rig.player.HitPoints, 3);
  EXPECT_EQ(rig.visitor.StrengthGained, 4);
  EXPECT_EQ(rig.visitor.HitPointsGained, -7);
  EXPECT_EQ(rig.player.WeaponName, "Nira's Teeth");
  ASSERT_EQ(rig.saves, 1);
  EXPECT_EQ(rig.saved.HitPoints, 3);
  EXPECT_EQ(rig.lines_at_save, 3u);  // the trade's own lines only
  EXPECT_EQ(rig.screen.device.Transcript(),
            (Lines{"",
                   "           `!You `0GAINED `$300 `%Strength Points!",
                   "",
                   "  `0An awful thing happens while you are admiring your brand",
                   "  `0new `$Nira's Teeth.  `0It suddenly slips out of your",
                   "  `0sweaty hands, and falls right on top of your feet`@!!  `@OUCH`%!! ",
                   "",
                   "    `%You `@LOSE `$16 `#Strength Points`%!",
                   "    `%Due to blood loss, you `@LOSE `$4 `#Hit-Points`%!",
                   "",
                   "  `0You have `$3 `#Hit-Points `0left`%!",
                   "  `%You have `$294 `#Strength Points`%!",
                   "",
                   "    `%You pick up your weapon from the floor, and use some ",
                   "    `%cloth you find to bandage your wounded feet with.  ",
                   ""}));
}

TEST(DroppedWeaponLosses, Cases) {
  struct Row {
    const char* name;
    int strength, hit_points;
    int64_t strength_lost, hit_points_lost;
  };
  const Row rows[] = {
      {"3.5 rounds up to 4", 100, 7, 5, 4},
      {"2.5 rounds down to 2", 100, 5, 5, 2},
      {"half of 1 is nothing", 30, 1, 2, 0},  // 1.5 -> 2
      {"0.5 of strength is nothing", 10, 2, 0, 1},
      {"at most 500 and 8000", 32000, 32000, 500, 8000},
      {"no strength, no hit points", 0, 0, 0, 0},
      {"strength below zero loses nothing", -1750, 40, 0, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MishapLosses losses =
        DroppedWeaponLosses(static_cast<int16_t>(r.strength), static_cast<int16_t>(r.hit_points));
    EXPECT_EQ(losses.strength, r.strength_lost);
    EXPECT_EQ(losses.hit_points, r.hit_points_lost);
  }
}

TEST(TradeWeapon, AMishapThatTakesNothingLeavesTheTotalsAlone) {
  WeaponRig rig(kMishapDraw, [](HostPlayerRecord& p) {
    p.WeaponNumber = 4;
    p.Strength = 0;
    p.HitPoints = 1;
  });
  rig.Trade(5);  // Strength 0 - 30 + 40 = 10: 0.5 rounds to 0
  EXPECT_EQ(rig.player.Strength, 10);
  EXPECT_EQ(rig.player.HitPoints, 1);
  EXPECT_EQ(rig.visitor.StrengthGained, 0);
  EXPECT_EQ(rig.visitor.HitPointsGained, 0);
  EXPECT_EQ(rig.saves, 1);
}

}  // namespace
}  // namespace kw
