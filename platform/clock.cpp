/*
 * Reads the system's monotonic and real-time clocks and blocks in nanosleep or poll. Wall-clock
 * seconds go through the calendar cache, so localtime_r runs only when the second changes, while
 * hundredths are fresh on each call. Both waits share one poll helper, which appends input
 * descriptors to the caller's list.
 */
#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <vector>

namespace kw {

CalendarTime CalendarFromTm(const tm& fields, int hundredths) {
  CalendarTime t;
  // tm counts years from 1900 and months from 0, so 95 and 11 become 1995 and 12.
  t.year = fields.tm_year + 1900;
  t.month = fields.tm_mon + 1;
  t.day = fields.tm_mday;
  t.weekday = fields.tm_wday;
  t.hour = fields.tm_hour;
  t.minute = fields.tm_min;
  t.second = fields.tm_sec;
  t.hundredths = hundredths;
  return t;
}

int64_t SystemClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

CalendarTime SystemClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return CalendarFromTm(calendar_.FieldsOf(ts.tv_sec, localtime_r),
                        static_cast<int>(ts.tv_nsec / 10000000));
}

void SystemClock::SleepMs(int64_t ms) {
  if (ms <= 0) return;
  // tv_nsec must stay below one second: 1500 ms splits into 1 s and 500000000 ns.
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

namespace {

// EINTR (a signal) simply returns early; the caller re-checks its state.
void Poll(std::vector<pollfd>& polled, std::span<const int> readable, int64_t timeout_ms) {
  for (int fd : readable)
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  // poll takes a negative timeout as endless; zero makes it return at once.
  if (timeout_ms < 0) timeout_ms = 0;
  poll(polled.data(), polled.size(), static_cast<int>(timeout_ms));
}

}  // namespace

void SystemClock::WaitForInput(std::span<const int> fds, int64_t timeout_ms) {
  std::vector<pollfd> polled;
  Poll(polled, fds, timeout_ms);
}

bool SystemClock::WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) {
  // An error or hang-up on `fd` also ends the wait: the next write reports it.
  std::vector<pollfd> polled{pollfd{fd, POLLOUT, 0}};
  Poll(polled, wake_fds, timeout_ms);
  // `fd` went in first, so it stays at index 0; poll leaves revents 0 for a negative one, hence
  // the separate test.
  return fd < 0 || polled[0].revents != 0;
}

}  // namespace kw
