#include "host/bounded_change.h"

#include <cassert>

namespace kw {

int64_t BoundedGain(int64_t value, int64_t amount, int64_t cap) {
  int64_t result = amount;
  if (value == cap) result = 0;
  if (value > cap) result = cap - value;
  // In 64 bits a sum below zero is no overflow but a stat below zero (an
  // armour trade down can leave Defense there): it moves by the amount
  // instead of jumping to the cap, and the stat repair at the end of the
  // visit sees it.
  if (value + result > cap) result = cap - value;
  return result;
}

int64_t BoundedLoss(int64_t value, int64_t amount, int64_t floor) {
  int64_t result = amount < 0 ? -amount : amount;
  if (value - result < floor) result = floor;
  // At the floor nothing is lost; below it neither, so a loss never takes a
  // value further from its floor (a player at 0 hit points keeps 0).
  if (value <= floor) result = 0;
  return result;
}

int64_t Rounded(int64_t value, int64_t numerator, int64_t denominator) {
  assert(denominator > 0);
  const int64_t product = value * numerator;
  int64_t quotient = product / denominator;
  const int64_t remainder = product % denominator;
  const int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  const bool odd = quotient % 2 != 0;
  if (twice > denominator || (twice == denominator && odd)) quotient += product < 0 ? -1 : 1;
  return quotient;
}

int64_t Truncated(int64_t value, int64_t numerator, int64_t denominator) {
  assert(denominator > 0);
  return value * numerator / denominator;
}

}  // namespace kw
