#include "door/time_left.h"

namespace kw {

namespace {

int SecondsOfDay(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

}  // namespace

int32_t SecondsSince(const ClockTimeOfDay& start, const CalendarTime& now) {
  int hour = now.hour;
  if (hour < start.hour) hour += 24;
  return SecondsOfDay(hour, now.minute, now.second) - SecondsOfDay(start.hour, start.minute, start.second);
}

int16_t MinutesLeftAfter(uint16_t start_minutes, int16_t time_adjust, int32_t elapsed_seconds) {
  const int32_t elapsed_minutes = (elapsed_seconds / 3600) * 60 + (elapsed_seconds % 3600) / 60;
  return static_cast<int16_t>(start_minutes + time_adjust - elapsed_minutes);
}

}  // namespace kw
