/*
 * Turns a start time and a current time into elapsed seconds, then those seconds, the granted
 * minutes and an adjustment into the minutes left. From 23:59:30 to 00:01:00 is 90 seconds, one
 * whole minute, so 30 becomes 29.
 */
#include "door/time_left.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

CalendarTime At(int hour, int minute, int second) {
  CalendarTime time;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

TEST(TimeLeft, CountsWholeMinutesAcrossMidnight) {
  const struct {
    const char* name;
    ClockTimeOfDay start;
    CalendarTime now;
    uint16_t start_minutes;
    int16_t adjust;
    int32_t elapsed;
    // Signed, because the count goes on below zero: 45 minutes into a grant of 30 gives -15.
    int16_t left;
  } cases[] = {
      {"at the start", {12, 0, 0}, At(12, 0, 0), 30, 0, 0, 30},
      {"59 seconds are no minute", {12, 0, 0}, At(12, 0, 59), 30, 0, 59, 30},
      {"the 60th second is", {12, 0, 0}, At(12, 1, 0), 30, 0, 60, 29},
      {"over an hour", {12, 30, 10}, At(13, 40, 9), 180, 0, 4199, 111},
      {"across midnight", {23, 59, 30}, At(0, 1, 0), 30, 0, 90, 29},
      {"the sysop's F7 and F8", {12, 0, 0}, At(12, 10, 0), 30, -5, 600, 15},
      {"past the limit", {12, 0, 0}, At(12, 45, 0), 30, 0, 2700, -15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t elapsed = SecondsSince(c.start, c.now);
    EXPECT_EQ(elapsed, c.elapsed);
    EXPECT_EQ(MinutesLeftAfter(c.start_minutes, c.adjust, elapsed), c.left);
  }
}

}  // namespace
}  // namespace kw
