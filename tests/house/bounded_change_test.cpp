// The bounded stat change: the amounts of the rule at and around its caps and
// floors, and the field it is applied to never leaving its range.
#include "host/bounded_change.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kw {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();

TEST(BoundedGain, StopsAtTheCapAndBringsAnOverCapValueDown) {
  const struct {
    int64_t value, amount, cap, expected;
  } cases[] = {
      {31990, 50, kStatCap, 10},
      {32000, 50, kStatCap, 0},
      {32005, 50, kStatCap, -5},
      {31999, 1, kStatCap, 1},
      {0, 32000, kStatCap, 32000},
      {0, 32001, kStatCap, 32000},
      {1999999000, 5000, kTwoBillion, 1000},
      {kTwoBillion, 1, kTwoBillion, 0},
      {kTwoBillion - 1, kInt32Max, kTwoBillion, 1},      // the sum passes int32
      {kInt32Max, 1, kTwoBillion, kTwoBillion - kInt32Max},
      {100, -30, kStatCap, -30},                          // a loss through the gain rule
      {10, -30, kStatCap, -30},                           // below zero: by the amount
      {kInt32Min, 1, kTwoBillion, 1},
      {kInt16Max, 1, kStatCap, kStatCap - kInt16Max},
      {kInt16Min, 1, kStatCap, 1},
      {0, kInt16Max, kStatCap, kStatCap},
      {1000000000, kInt32Max, kTwoBillion, 1000000000},  // 32 bits would wrap below zero
      // Defense left below zero by an armour trade down: a reward adds to it
      // and does not lift it to the cap.
      {-994, 36, kStatCap, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " + " << c.amount << " cap " << c.cap);
    EXPECT_EQ(BoundedGain(c.value, c.amount, c.cap), c.expected);
  }
}

TEST(BoundedLoss, TakesTheAbsoluteAmountOrTheFloorValue) {
  const struct {
    int64_t value, amount, floor, expected;
  } cases[] = {
      {100, 30, 0, 30}, {100, -30, 0, 30}, {20, 30, 0, 0}, {20, 30, 1, 1},
      {1, 5, 1, 0},     {0, 5, 0, 0},      {30, 30, 0, 30}, {31, 30, 1, 30},
      // Below the floor nothing more is lost (0 hit points stay 0).
      {0, 5, 1, 0},     {7, 0, 1, 0},
      {kInt16Max, kInt16Max, 0, kInt16Max}, {kInt32Max, kInt32Max, 1, 1},
      {kInt32Min, 5, 0, 0}, {kInt32Max, kInt32Min, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " - " << c.amount << " floor " << c.floor);
    EXPECT_EQ(BoundedLoss(c.value, c.amount, c.floor), c.expected);
  }
}

TEST(Rounding, NearestWithHalvesToEvenAndTruncationTowardsZero) {
  struct Row {
    int64_t value, numerator, denominator, rounded, truncated;
  };
  const Row rows[] = {
      {7, 1, 2, 4, 3},        // 3.5
      {5, 1, 2, 2, 2},        // 2.5
      {-7, 1, 2, -4, -3},     // -3.5
      {-5, 1, 2, -2, -2},     // -2.5
      {10, 5, 100, 0, 0},     // 0.5
      {30, 5, 100, 2, 1},     // 1.5
      {29, 5, 100, 1, 1},     // 1.45
      {31, 5, 100, 2, 1},     // 1.55
      {1, 42, 10, 4, 4},      // 4.2
      {12, 42, 10, 50, 50},   // 50.4
      {-12, 42, 10, -50, -50},
      {kInt32Max, 1, 2, 1073741824, 1073741823},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.value << " x " << r.numerator << "/" << r.denominator);
    EXPECT_EQ(Rounded(r.value, r.numerator, r.denominator), r.rounded);
    EXPECT_EQ(Truncated(r.value, r.numerator, r.denominator), r.truncated);
  }
}

TEST(GainStat, AppliesTheRuleAndReturnsWhatTheFieldTook) {
  int16_t charm = 31990;
  EXPECT_EQ(GainStat(charm, 50, kStatCap), 10);
  EXPECT_EQ(charm, 32000);
  EXPECT_EQ(GainStat(charm, 50, kStatCap), 0);

  int16_t over = 32767;
  EXPECT_EQ(GainStat(over, 1, kStatCap), -767);
  EXPECT_EQ(over, 32000);

  int32_t gold = kTwoBillion - 1;
  EXPECT_EQ(GainStat(gold, kInt32Max, kTwoBillion), 1);
  EXPECT_EQ(gold, kTwoBillion);

  int16_t hit_points = 7;
  EXPECT_EQ(LoseStat(hit_points, 4, 1), 4);
  EXPECT_EQ(hit_points, 3);
  EXPECT_EQ(LoseStat(hit_points, 30, 1), 1);
  EXPECT_EQ(hit_points, 2);
}

TEST(GainCounted, AddsWhatTheStatTookToTheTotal) {
  int16_t gems = 31990;
  int16_t gems_found = 5;
  EXPECT_EQ(GainCounted(gems, gems_found, 50, kStatCap), 10);
  EXPECT_EQ(gems, 32000);
  EXPECT_EQ(gems_found, 15);
  EXPECT_EQ(GainCounted(gems, gems_found, 50, kStatCap), 0);
  EXPECT_EQ(gems_found, 15);

  // A stat above its cap comes down, and the total with it.
  int16_t charm = 32005;
  int16_t charm_gained = 20;
  EXPECT_EQ(GainCounted(charm, charm_gained, 3, kStatCap), -5);
  EXPECT_EQ(charm, 32000);
  EXPECT_EQ(charm_gained, 15);

  // A 32-bit stat counted in a 32-bit total.
  int32_t gold = kTwoBillion - 1;
  int32_t gold_coins = 0;
  EXPECT_EQ(GainCounted(gold, gold_coins, 1000, kTwoBillion), 1);
  EXPECT_EQ(gold_coins, 1);
}

// The field's own range bounds every change, whatever the amount.
TEST(ChangeStat, SaturatesAtTheLimitsOfEachWidth) {
  int16_t small = std::numeric_limits<int16_t>::max() - 1;
  EXPECT_EQ(ChangeStat(small, 5), 1);
  EXPECT_EQ(small, std::numeric_limits<int16_t>::max());
  small = std::numeric_limits<int16_t>::min() + 1;
  EXPECT_EQ(ChangeStat(small, -5), -1);
  EXPECT_EQ(small, std::numeric_limits<int16_t>::min());

  int32_t wide = kInt32Max;
  EXPECT_EQ(ChangeStat(wide, kInt32Max), 0);
  EXPECT_EQ(wide, kInt32Max);
  wide = kInt32Min;
  EXPECT_EQ(ChangeStat(wide, kInt32Min), 0);
  EXPECT_EQ(wide, kInt32Min);

  // A loss through the gain rule at the bottom of int32: the field stops at
  // its limit.
  int32_t bank = kInt32Min;
  EXPECT_EQ(GainStat(bank, -5, kTwoBillion), 0);
  EXPECT_EQ(bank, kInt32Min);

  EXPECT_EQ(Saturated<uint16_t>(-3), 0);
  EXPECT_EQ(Saturated<uint16_t>(70000), 65535);
  EXPECT_EQ(Saturated<int8_t>(200), 127);
}

TEST(CapStat, LeavesTheCapItselfAlone) {
  int16_t charm = 32000;
  EXPECT_FALSE(CapStat(charm, kStatCap));
  EXPECT_EQ(charm, 32000);
  charm = 32001;
  EXPECT_TRUE(CapStat(charm, kStatCap));
  EXPECT_EQ(charm, 32000);
  int32_t gold = 2100000000;
  EXPECT_TRUE(CapStat(gold, kTwoBillion));
  EXPECT_EQ(gold, kTwoBillion);
}

}  // namespace
}  // namespace kw
