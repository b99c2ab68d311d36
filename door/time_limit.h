// TimeLimit: the sysop's adjustment of the caller's time (F7 gives five
// minutes, F8 takes five), counted with the run's start minutes.
#pragma once

#include <cstdint>

#include "door/time_left.h"

namespace kw {

class TimeLimit {
 public:
  int16_t Adjust() const { return adjust_; }
  void Give() { adjust_ = static_cast<int16_t>(adjust_ + 5); }
  void Take() { adjust_ = static_cast<int16_t>(adjust_ - 5); }
  // True when taking five more minutes of `start_minutes` leaves less than
  // five: the visit is to end instead, and the adjustment is cleared.
  bool TakingEnds(uint16_t start_minutes) {
    if (start_minutes - 1 + adjust_ >= 5) return false;
    adjust_ = 0;
    return true;
  }
  int16_t MinutesLeft(uint16_t start_minutes, int32_t elapsed_seconds) const {
    return MinutesLeftAfter(start_minutes, adjust_, elapsed_seconds);
  }

 private:
  int16_t adjust_ = 0;
};

}  // namespace kw
