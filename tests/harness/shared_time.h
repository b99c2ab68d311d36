// Virtual time shared by several nodes, each run in its own thread: a node
// that sleeps waits until every other node sleeps too and its wake-up is the
// earliest, so the nodes take turns on one timeline and a wait of seconds
// passes at once and the same way every run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace kw {

class SharedTime {
 public:
  class NodeClock final : public Clock {
   public:
    explicit NodeClock(SharedTime& time) : time_(time) {}
    int64_t MonotonicMs() override { return time_.Now(); }
    CalendarTime Now() override { return {}; }
    void SleepMs(int64_t ms) override { time_.Sleep(ms); }
    void WaitForInput(std::span<const int>, int64_t timeout_ms) override { time_.Sleep(timeout_ms); }
    bool WaitForRoom(int, std::span<const int>, int64_t timeout_ms) override {
      time_.Sleep(timeout_ms);
      return false;
    }

   private:
    SharedTime& time_;
  };

  // Runs each node in a thread with its own clock on the shared timeline
  // and returns when all have ended.
  static void Run(std::vector<std::function<void(Clock&)>> nodes);

  int64_t Now();
  void Sleep(int64_t ms);

 private:
  explicit SharedTime(int nodes) : running_(nodes) {}
  void Leave();

  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_ = 0;
  int running_;
  std::multiset<int64_t> wakes_;
};

// Puts another node's fresh lock at `path` in place of whatever is there: a
// new file with a modification time seconds ahead, so it differs from the
// one before even when it gets the same inode number back.
void PlaceForeignLock(const std::string& path);

}  // namespace kw
