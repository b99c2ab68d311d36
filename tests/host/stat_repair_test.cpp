#include "host/stat_repair.h"
#include "host/bounded_change.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"
#include "tests/host/recording_device.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;
using R = HostPlayerRecord;

struct RepairTest : ::testing::Test {
  HostFixture files;
  VirtualClock clock;
  RecordingConsole screen;
  HostState host;

  // A sane level-7 player as record 0, loaded, with `change` applied in
  // memory (as the house or the host left it).
  void Load(const std::function<void(R&)>& change) {
    R player = files.NewPlayer("`%Hero", "Jane Caller");
    player.Level = 7;
    files.WritePlayers({player});
    host = HostState{};
    host.PlayerFile = files.Path("PLAYER.DAT");
    LoadHostRecord(host, clock);
    change(host.record);
    screen.device.lines.clear();
  }
};

const Lines kNegativeClosing(int count) {
  return {"",
          "  `0Finished repairing any negative `@LORD `0Stats that you had",
          "  `0today.  Fixed `$" + std::to_string(count) + " `!invalid Stats.",
          "",
          "  `0Returning to normal IGM operations in `$3 `0seconds.",
          "",
          "<pause 3000>"};
}

Lines kOverRangeClosing(int count) {
  return {"",
          "  `0Finished limited repair of any Over-Range `@LORD `0Stats that you ",
          "  `0had today.  Fixed `$" + std::to_string(count) + " `!invalid Stats.",
          "",
          "  `%This IGM only repairs these LORD stats if they have invalid values: ",
          "    `!Experience, Gold stats, Skill Points stats, Armour Number, ",
          "    `!Weapon Number, HitPoints, Max HitPoints, Forest Fights, Player ",
          "    `!Fights, Defense Points, Strength Points, Charm Points, Gems, ",
          "    `!Lays, Games Won, Kids, Game Level, and Player Kills.",
          "",
          "  `!Skill Use Points `%fields are not allowed to go over ",
          "  `$100 `%points, as of `#Dec. 11, 2006. ",
          "",
          "  `0Returning to normal IGM operations in `$3 `0seconds.",
          "",
          "<pause 3000>"};
}

struct Row {
  int step;
  std::function<void(R&)> spoil;
  std::function<int64_t(const R&)> field;
  int64_t repaired_value;
  std::string notice;
};

template <typename Int>
Row MakeRow(int step, Int R::*member, int64_t bad, int64_t repaired, std::string notice) {
  return {step, [member, bad](R& r) { r.*member = static_cast<Int>(bad); },
          [member](const R& r) { return int64_t{r.*member}; }, repaired, std::move(notice)};
}

// Runs one row on its own: its notice, the pauses still ahead of it, the
// closing lines with a count of 1, the repaired value written to the file.
void CheckRow(RepairTest& test, const Row& row, int (*pass)(HostState&, Console&, Clock&),
              const std::vector<int>& pauses_after, const Lines& closing) {
  SCOPED_TRACE("step " + std::to_string(row.step) + ": " + row.notice);
  test.Load(row.spoil);
  EXPECT_EQ(pass(test.host, test.screen.console, test.clock), 1);
  Lines expected = {row.notice};
  for (int after : pauses_after)
    if (row.step <= after) expected.push_back("<pause 1500>");
  expected.insert(expected.end(), closing.begin(), closing.end());
  EXPECT_EQ(test.screen.device.Transcript(), expected);
  R saved = test.files.ReadPlayer(0);
  EXPECT_EQ(row.field(saved), row.repaired_value);
  EXPECT_EQ(saved.OnNow, 1);
}

TEST_F(RepairTest, EveryNegativeRowAtLevelSeven) {
  const Row rows[] = {
      MakeRow(1, &R::Level, -3, 1, "  `@NOTICE:  `!Repaired Negative `0Game Level.  `!RESET to `0Level `$1. "),
      MakeRow(1, &R::Level, 0, 1, "  `@NOTICE:  `!Your `0Game Level `!was set to `%Zero.  `!RESET to `0Level `$1."),
      MakeRow(2, &R::HitPoints, -1, 70, "  `@NOTICE:  `!Repaired Negative `0Hit-Points.  `!RESET to `$70. "),
      MakeRow(3, &R::MaxHitPoints, -1, 70, "  `@NOTICE:  `!Repaired Negative `0Max Hit-Points.  `!RESET to `$70. "),
      MakeRow(4, &R::Strength, -9, 70, "  `@NOTICE:  `!Repaired Negative `0Strength Points.  `!RESET to `$70. "),
      MakeRow(5, &R::Charm, -1, 70, "  `@NOTICE:  `!Repaired Negative `0Charm Points.  `!RESET to `$70. "),
      MakeRow(6, &R::Defense, -1, 84, "  `@NOTICE:  `!Repaired Negative `0Defense Points.  `!RESET to `$84. "),
      MakeRow(7, &R::Gold, -1, 1400, "  `@NOTICE:  `!Repaired Negative `0Gold in Hand. `!RESET to `$1,400 `!Coins. "),
      MakeRow(8, &R::Bank, INT32_MIN, 1400, "  `@NOTICE:  `!Repaired Negative `0Gold in Bank. `!RESET to `$1,400 `!Coins. "),
      MakeRow(9, &R::Experience, -1, 350, "  `@NOTICE:  `!Repaired Negative `0Exp. Points. `!RESET to `$350 `!Points. "),
      MakeRow(10, &R::ForestFights, -1, 28, "  `@NOTICE:  `!Repaired Negative `0Forest Fights. Points. `!RESET to `$28. "),
      MakeRow(11, &R::PlayerFights, -1, 14, "  `@NOTICE:  `!Repaired Negative `0Player Fights. `!RESET to `$14. "),
      MakeRow(12, &R::PlayerKills, -1, 0, "  `@NOTICE:  `!RESET Negative `0Player Kills `!to `0Zero."),
      MakeRow(13, &R::Lays, -1, 0, "  `@NOTICE:  `!RESET Negative `0Lay Points `!to `0Zero."),
      MakeRow(14, &R::Kids, -1, 0, "  `@NOTICE:  `!RESET Negative `0Kids `!to `0Zero."),
      MakeRow(15, &R::GamesWon, -1, 0, "  `@NOTICE:  `!RESET Negative `0Games Won `!to `0Zero."),
      MakeRow(16, &R::Gems, -1, 10, "  `@NOTICE:  `!RESET Negative `0Gems `!to `$10 `0Gems."),
      MakeRow(17, &R::ArmourNumber, -1, 0, "  `@NOTICE:  `!RESET Negative `0Armour Number `!to `0Zero."),
      MakeRow(18, &R::WeaponNumber, -1, 0, "  `@NOTICE:  `!RESET Negative `0Weapon Number `!to `0Zero."),
      MakeRow(19, &R::DeathKnightSkill, -1, 0, "  `@NOTICE:  `!RESET Negative `0Death Knight `%Skill Points `!to `0Zero."),
      // A stored byte of 200 is -56.
      MakeRow(20, &R::MysticalSkill, 200, 0, "  `@NOTICE:  `!RESET Negative `0Mystical `%Skill Points `!to `0Zero."),
      MakeRow(21, &R::ThievingSkill, -128, 0, "  `@NOTICE:  `!RESET Negative `0Thieving `%Skill Points `!to `0Zero."),
      MakeRow(22, &R::DeathKnightUses, -1, 1, "  `@NOTICE:  `!RESET Negative `0Death Knight `%Skill Use Points `!to `$1."),
      MakeRow(23, &R::MysticalUses, -1, 1, "  `@NOTICE:  `!RESET Negative `0Mystical `%Skill Use Points `!to `$1."),
      MakeRow(24, &R::ThievingUses, -1, 1, "  `@NOTICE:  `!RESET Negative `0Thieving `%Skill Use Points `!to `$1."),
  };
  for (const Row& row : rows) CheckRow(*this, row, RepairNegativeStats, {10, 20}, kNegativeClosing(1));
}

TEST_F(RepairTest, EveryOverRangeRow) {
  const char* kDown = "`!down to `$32,000.";
  auto down = [&](const char* what) { return std::string("  `@NOTICE:  `!RESET Over-Range `0") + what + " " + kDown; };
  const Row rows[] = {
      MakeRow(1, &R::Level, 13, 12, "  `@NOTICE:  `!Repaired Over-Range `0Game Level. `!RESET to `0Level `$12. "),
      MakeRow(2, &R::Gold, 2000000001, 2000000000, "  `@NOTICE:  `!Repaired Over-Range `0Gold in Hand. `!RESET to `$Two Billion `!Coins. "),
      MakeRow(3, &R::Bank, INT32_MAX, 2000000000, "  `@NOTICE:  `!Repaired Over-Range `0Gold in Bank. `!RESET to `$Two Billion `!Coins. "),
      MakeRow(4, &R::Experience, 2000000001, 2000000000, "  `@NOTICE:  `!Repaired Over-Range `0Exp. Points. `!RESET to `$Two Billion `!Points. "),
      MakeRow(5, &R::ArmourNumber, 16, 15, "  `@NOTICE:  `!RESET Over-Range `0Armour Number `!to `$15."),
      MakeRow(6, &R::WeaponNumber, 16, 15, "  `@NOTICE:  `!RESET Over-Range `0Weapon Number `!to `$15."),
      MakeRow(7, &R::DeathKnightSkill, 101, 100, "  `@NOTICE:  `!RESET Over-Range `0Death Knight `%Skill Points `!to `$100."),
      MakeRow(8, &R::MysticalSkill, 120, 100, "  `@NOTICE:  `!RESET Over-Range `0Mystical `%Skill Points `!to `$100."),
      MakeRow(9, &R::ThievingSkill, 127, 100, "  `@NOTICE:  `!RESET Over-Range `0Thieving `%Skill Points `!to `$100."),
      MakeRow(10, &R::HitPoints, 32001, 32000, down("Hit-Points")),
      MakeRow(11, &R::MaxHitPoints, 32767, 32000, down("Max Hit-Points")),
      MakeRow(12, &R::ForestFights, 32001, 32000, down("Forest Fights")),
      MakeRow(13, &R::PlayerFights, 32001, 32000, down("Player Fights")),
      MakeRow(14, &R::Defense, 32001, 32000, down("Defense Points")),
      MakeRow(15, &R::Strength, 32001, 32000, down("Strength Points")),
      MakeRow(16, &R::Charm, 32001, 32000, down("Charm Points")),
      MakeRow(17, &R::Gems, 32001, 32000, down("Gems")),
      MakeRow(18, &R::Lays, 32001, 32000, down("Lays")),
      MakeRow(19, &R::GamesWon, 32001, 32000, down("Games Won")),
      MakeRow(20, &R::Kids, 32001, 32000, down("Kids")),
      MakeRow(21, &R::PlayerKills, 32001, 32000, down("Player Kill Points")),
      MakeRow(22, &R::DeathKnightUses, 101, 100, "  `@NOTICE:  `!RESET Over-Range `0Death Knight `%Skill Use Points `!to `$100."),
      MakeRow(23, &R::MysticalUses, 101, 100, "  `@NOTICE:  `!RESET Over-Range `0Mystical `%Skill Use Points `!to `$100."),
      MakeRow(24, &R::ThievingUses, 101, 100, "  `@NOTICE:  `!RESET Over-Range `0Thieving `%Skill Use Points `!to `$100."),
  };
  for (const Row& row : rows) CheckRow(*this, row, RepairOverRangeStats, {11, 21, 24}, kOverRangeClosing(1));
}

// A stat standing at its limit is in range: no row fires there.
TEST_F(RepairTest, EveryOverRangeLimitItselfIsLeftAlone) {
  const Row rows[] = {
      MakeRow(1, &R::Level, 12, 12, "Game Level"),
      MakeRow(2, &R::Gold, 2000000000, 2000000000, "Gold in Hand"),
      MakeRow(3, &R::Bank, 2000000000, 2000000000, "Gold in Bank"),
      MakeRow(4, &R::Experience, 2000000000, 2000000000, "Exp. Points"),
      MakeRow(5, &R::ArmourNumber, 15, 15, "Armour Number"),
      MakeRow(6, &R::WeaponNumber, 15, 15, "Weapon Number"),
      MakeRow(7, &R::DeathKnightSkill, 100, 100, "Death Knight Skill Points"),
      MakeRow(8, &R::MysticalSkill, 100, 100, "Mystical Skill Points"),
      MakeRow(9, &R::ThievingSkill, 100, 100, "Thieving Skill Points"),
      MakeRow(10, &R::HitPoints, 32000, 32000, "Hit-Points"),
      MakeRow(11, &R::MaxHitPoints, 32000, 32000, "Max Hit-Points"),
      MakeRow(12, &R::ForestFights, 32000, 32000, "Forest Fights"),
      MakeRow(13, &R::PlayerFights, 32000, 32000, "Player Fights"),
      MakeRow(14, &R::Defense, 32000, 32000, "Defense Points"),
      MakeRow(15, &R::Strength, 32000, 32000, "Strength Points"),
      MakeRow(16, &R::Charm, 32000, 32000, "Charm Points"),
      MakeRow(17, &R::Gems, 32000, 32000, "Gems"),
      MakeRow(18, &R::Lays, 32000, 32000, "Lays"),
      MakeRow(19, &R::GamesWon, 32000, 32000, "Games Won"),
      MakeRow(20, &R::Kids, 32000, 32000, "Kids"),
      MakeRow(21, &R::PlayerKills, 32000, 32000, "Player Kill Points"),
      MakeRow(22, &R::DeathKnightUses, 100, 100, "Death Knight Skill Use Points"),
      MakeRow(23, &R::MysticalUses, 100, 100, "Mystical Skill Use Points"),
      MakeRow(24, &R::ThievingUses, 100, 100, "Thieving Skill Use Points"),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.notice + " at its limit");
    Load(row.spoil);
    EXPECT_EQ(RepairOverRangeStats(host, screen.console, clock), 0);
    EXPECT_TRUE(screen.device.Transcript().empty());
    EXPECT_EQ(row.field(host.record), row.repaired_value);
  }
}

TEST_F(RepairTest, LevelZeroAndNegativeHitPointsTogether) {
  Load([](R& r) {
    r.Level = 0;
    r.HitPoints = -5;
  });
  EXPECT_EQ(RepairNegativeStats(host, screen.console, clock), 2);
  Lines expected = {
      "  `@NOTICE:  `!Your `0Game Level `!was set to `%Zero.  `!RESET to `0Level `$1.",
      "  `@NOTICE:  `!Repaired Negative `0Hit-Points.  `!RESET to `$10. ",
      "<pause 1500>",
      "<pause 1500>",
  };
  for (const std::string& line : kNegativeClosing(2)) expected.push_back(line);
  EXPECT_EQ(screen.device.Transcript(), expected);
  EXPECT_EQ(host.record.Level, 1);
  EXPECT_EQ(host.record.HitPoints, 10);
}

TEST_F(RepairTest, NothingWrongGivesNoOutputAndNoWrite) {
  Load([](R&) {});
  const std::string before = files.ReadFile("PLAYER.DAT");
  EXPECT_EQ(RepairNegativeStats(host, screen.console, clock), 0);
  EXPECT_EQ(RepairOverRangeStats(host, screen.console, clock), 0);
  EXPECT_TRUE(screen.device.Transcript().empty());
  EXPECT_EQ(files.ReadFile("PLAYER.DAT"), before);
}

TEST_F(RepairTest, LevelValueTooBigForItsFieldIsCapped) {
  Load([](R& r) {
    r.Level = 5000;  // 50,000 hit points would not fit
    r.HitPoints = -1;
    r.Gold = -1;     // 1,000,000 fits its 32-bit field
  });
  RepairNegativeStats(host, screen.console, clock);
  EXPECT_EQ(host.record.HitPoints, kStatCap);
  EXPECT_EQ(host.record.Gold, 1000000);
  EXPECT_EQ(screen.device.Transcript()[0],
            "  `@NOTICE:  `!Repaired Negative `0Hit-Points.  `!RESET to `$32000. ");
}

TEST_F(RepairTest, SkillBytesCompareSigned) {
  Load([](R& r) {
    r.DeathKnightSkill = static_cast<int8_t>(200);  // -56: negative, not over range
    r.MysticalSkill = 120;
  });
  EXPECT_EQ(RepairOverRangeStats(host, screen.console, clock), 1);
  EXPECT_EQ(host.record.MysticalSkill, 100);
  EXPECT_EQ(host.record.DeathKnightSkill, -56);
  EXPECT_EQ(RepairNegativeStats(host, screen.console, clock), 1);
  EXPECT_EQ(host.record.DeathKnightSkill, 0);
}

}  // namespace
}  // namespace kw
