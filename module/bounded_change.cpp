#include "module/bounded_change.h"

namespace kw {

int64_t BoundedGain(int64_t value, int64_t amount, int64_t cap) {
  int64_t result = amount;
  if (value == cap) result = 0;
  if (value > cap) result = cap - value;
  if (value + result < 0 || value + result > cap) result = cap - value;
  return result;
}

int64_t BoundedLoss(int64_t value, int64_t amount, int64_t floor) {
  int64_t result = amount < 0 ? -amount : amount;
  if (value - result < floor) result = floor;
  if (value == floor) result = 0;
  return result;
}

}  // namespace kw
