// Time services: a monotonic clock counted in BIOS ticks, the local calendar,
// and the waits. Everything that sleeps or reads the time goes through Clock,
// so tests run in virtual time.
#pragma once

#include <time.h>

#include <cstdint>
#include <span>

namespace kw {

class LockTrace;

struct CalendarTime {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int weekday = 0;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The calendar fields of a broken-down C time, with the hundredths given.
CalendarTime CalendarFromTm(const tm& fields, int hundredths);

// The broken-down time of the last second asked for, kept: a key wait asks
// for the time several times in each second, and the conversion (time zone
// rules and all) costs more than everything else the wait does.
class CalendarCache {
 public:
  using Convert = tm* (*)(const time_t*, tm*);
  const tm& FieldsOf(time_t second, Convert convert) {
    if (!valid_ || second != second_) {
      fields_ = tm{};
      convert(&second, &fields_);
      second_ = second;
      valid_ = true;
    }
    return fields_;
  }

 private:
  time_t second_ = 0;
  tm fields_{};
  bool valid_ = false;
};

// A time of the C library (a file's time, a clock's reading) in milliseconds.
constexpr int64_t MillisecondsOf(const timespec& when) {
  return int64_t{when.tv_sec} * 1000 + when.tv_nsec / 1000000;
}

// One BIOS tick is 1/18.2 s.
constexpr int64_t TicksFromMilliseconds(int64_t ms) { return ms * 182 / 10000; }
constexpr int64_t MillisecondsFromTicks(int64_t ticks) { return ticks * 10000 / 182; }

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary origin; never goes back.
  virtual int64_t MonotonicMs() = 0;
  int64_t Ticks() { return TicksFromMilliseconds(MonotonicMs()); }
  // Local wall-clock date and time.
  virtual CalendarTime Now() = 0;
  // Sleeps (virtual clocks advance instead).
  virtual void SleepMs(int64_t ms) = 0;
  // Blocks until one of the descriptors is readable or the timeout passes.
  // A negative descriptor is skipped. Virtual clocks advance to the next
  // scripted input or to the timeout, whichever comes first.
  virtual void WaitForInput(std::span<const int> fds, int64_t timeout_ms) = 0;
  // Blocks until `fd` can take more output, one of `wake_fds` is readable or
  // the timeout passes; true when `fd` has room (or an error the next write
  // will report). Virtual clocks advance to the moment the scripted receiver
  // has room again, or as WaitForInput does.
  virtual bool WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) = 0;

  // Where the lock layer, which waits on this clock, records its events;
  // null (no trace) unless the run asks for one.
  LockTrace* lock_trace() const { return lock_trace_; }
  void set_lock_trace(LockTrace* trace) { lock_trace_ = trace; }

 private:
  LockTrace* lock_trace_ = nullptr;
};

// The real clock: CLOCK_MONOTONIC, localtime, nanosleep and poll.
class SystemClock final : public Clock {
 public:
  int64_t MonotonicMs() override;
  CalendarTime Now() override;
  void SleepMs(int64_t ms) override;
  void WaitForInput(std::span<const int> fds, int64_t timeout_ms) override;
  bool WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) override;

 private:
  CalendarCache calendar_;
};

}  // namespace kw
