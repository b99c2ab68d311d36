// A virtual clock for tests of what another node does meanwhile: something
// happens once, at a given moment of our sleeps (as another node would act
// while a lock wait sleeps between its tries), or at the next look at the time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "platform/clock.h"

namespace kw {

class EventClock final : public Clock {
 public:
  int64_t MonotonicMs() override {
    if (on_time_read_) std::exchange(on_time_read_, nullptr)();
    return now_;
  }
  CalendarTime Now() override { return {}; }
  void SleepMs(int64_t ms) override {
    now_ += ms;
    ++sleeps_;
    if (event_ && now_ >= event_at_) std::exchange(event_, nullptr)();
  }
  void WaitForInput(std::span<const int>, int64_t timeout_ms) override { now_ += timeout_ms; }
  bool WaitForRoom(int, std::span<const int>, int64_t timeout_ms) override {
    now_ += timeout_ms;
    return false;
  }
  void At(int64_t ms, std::function<void()> event) {
    event_at_ = ms;
    event_ = std::move(event);
  }
  void OnNextTimeRead(std::function<void()> event) { on_time_read_ = std::move(event); }
  int sleeps() const { return sleeps_; }

 private:
  int64_t now_ = 0, event_at_ = 0;
  int sleeps_ = 0;
  std::function<void()> event_, on_time_read_;
};

}  // namespace kw
