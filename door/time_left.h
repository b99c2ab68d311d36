// The caller's time, as pure functions of the run's settings and a reading
// of the clock: the key wait, the status line's countdown and its time-up
// ending all count it this way.
#pragma once

#include <cstdint>

#include "door/door_info.h"
#include "platform/clock.h"

namespace kw {

// Seconds from `start` to `now` by the time of day; one midnight crossing
// counts, since a visit never lasts a whole day.
int32_t SecondsSince(const ClockTimeOfDay& start, const CalendarTime& now);

// The minutes left of `start_minutes` with the sysop's adjustment (F7, F8)
// once `elapsed_seconds` have passed: only whole minutes passed count.
int16_t MinutesLeftAfter(uint16_t start_minutes, int16_t time_adjust, int32_t elapsed_seconds);

}  // namespace kw
