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
  // F8 with the run's `start_minutes`: five minutes fewer, unless fewer
  // than five would be left; then the visit is to end with no time at all,
  // the adjustment cleared and the run's start minutes 0.
  struct Taken {
    bool ends_visit;
    uint16_t start_minutes;  // the run's start minutes from now on
  };
  Taken Take(uint16_t start_minutes) {
    if (start_minutes - 1 + adjust_ < 5) {
      adjust_ = 0;
      return {true, 0};
    }
    adjust_ = static_cast<int16_t>(adjust_ - 5);
    return {false, start_minutes};
  }
  int16_t MinutesLeft(uint16_t start_minutes, int32_t elapsed_seconds) const {
    return MinutesLeftAfter(start_minutes, adjust_, elapsed_seconds);
  }

 private:
  int16_t adjust_ = 0;
};

}  // namespace kw
