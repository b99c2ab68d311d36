// The one rule by which the house changes a stat: a gain stops at a cap, a
// loss at a floor, and the value written never leaves its field's range.
// The caps of the host's stats are written here and nowhere else.
//
//   BoundedGain / BoundedLoss   the amounts the rule allows
//   Rounded / Truncated         a stat scaled by a fraction
//   GainStat / LoseStat         the rule applied to a field of any width
//   GainCounted                 GainStat, and what it gave added to a total
//   CapStat                     a value above its cap brought down to it
//   Saturated<Int>              a wide value clamped into a narrower field
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kw {

// Cap of Gold, Bank and Experience.
inline constexpr int32_t kTwoBillion = 2000000000;
// Cap of every 16-bit stat.
inline constexpr int16_t kStatCap = 32000;
// Cap of the three skills (signed bytes).
inline constexpr int8_t kSkillCap = 100;

// The amount that may be added to `value` on the way to `cap`: `amount`, or
// 0 at the cap, or what brings the value to the cap when it stands above it
// or when the sum would pass the cap. Worked out in 64 bits, so no pair of
// 32-bit inputs can overflow it.
int64_t BoundedGain(int64_t value, int64_t amount, int64_t cap);

// The amount to subtract from `value`: |amount|, or the floor value itself
// when that would take the value below the floor (with floor 1 exactly one
// point is lost), or 0 at the floor or below it.
int64_t BoundedLoss(int64_t value, int64_t amount, int64_t floor);

// value x numerator / denominator (denominator > 0) to the nearest whole
// number, an exact half to the even neighbour; and cut towards zero.
int64_t Rounded(int64_t value, int64_t numerator, int64_t denominator);
int64_t Truncated(int64_t value, int64_t numerator, int64_t denominator);

// `value` clamped into the range of Int.
template <typename Int>
constexpr Int Saturated(int64_t value) {
  return static_cast<Int>(std::clamp<int64_t>(value, std::numeric_limits<Int>::min(),
                                              std::numeric_limits<Int>::max()));
}

// Adds `change` to `stat`, saturating at the field's limits, and returns the
// change the field really took.
template <typename Int>
int64_t ChangeStat(Int& stat, int64_t change) {
  const int64_t before = stat;
  stat = Saturated<Int>(before + change);
  return int64_t{stat} - before;
}

// BoundedGain applied to `stat`; returns the amount added (negative when the
// stat stood above the cap).
template <typename Int>
int64_t GainStat(Int& stat, int64_t amount, int64_t cap) {
  return ChangeStat(stat, BoundedGain(stat, amount, cap));
}

// GainStat applied to `stat`, and the amount it added (negative when the
// stat stood above the cap) added to the running `total` that remembers the
// house's gifts; returns that amount.
template <typename Int, typename Total>
int64_t GainCounted(Int& stat, Total& total, int64_t amount, int64_t cap) {
  const int64_t given = GainStat(stat, amount, cap);
  ChangeStat(total, given);
  return given;
}

// BoundedLoss applied to `stat`; returns the amount taken off.
template <typename Int>
int64_t LoseStat(Int& stat, int64_t amount, int64_t floor) {
  return -ChangeStat(stat, -BoundedLoss(stat, amount, floor));
}

// A value above `cap` becomes `cap`; returns whether it did.
template <typename Int>
bool CapStat(Int& stat, int64_t cap) {
  if (stat <= cap) return false;
  stat = Saturated<Int>(cap);
  return true;
}

}  // namespace kw
