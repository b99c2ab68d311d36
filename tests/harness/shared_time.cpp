/*
 * Lets virtual time move only when no node is awake, and then straight to the earliest wake-up.
 * running_ counts the nodes awake, wakes_ holds the pending wake-ups, and mutex_ guards both
 * together with now_. The count starts at the full number of nodes, so time cannot move before the
 * last thread has started. A node that ends must call Leave, or the sleepers would wait for it
 * forever.
 */
#include "tests/harness/shared_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

namespace kw {

namespace {

// A node still sleeping this far in has hung (a wait that never ends).
constexpr int64_t kHorizonMs = 10 * 60 * 1000;

}  // namespace

void SharedTime::Run(std::vector<std::function<void(Clock&)>> nodes) {
  SharedTime time(static_cast<int>(nodes.size()));
  std::vector<std::thread> threads;
  for (auto& node : nodes)
    threads.emplace_back([&time, &node] {
      NodeClock clock(time);
      try {
        node(clock);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "a node stopped: " << error.what();
      }
      time.Leave();
    });
  for (std::thread& thread : threads) thread.join();
}

int64_t SharedTime::Now() {
  std::lock_guard<std::mutex> hold(mutex_);
  return now_;
}

// With sleeps of 50 and 20 from time 0, the second node wakes at 20 and the first stays blocked
// until running_ is 0 again. Zero or negative sleeps keep the time but still give up the turn.
void SharedTime::Sleep(int64_t ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  const int64_t wake = now_ + (ms > 0 ? ms : 0);
  // Thrown before any shared state changes, so the node still counts as running and Leave balances
  // the count.
  if (wake > kHorizonMs) throw std::runtime_error("still waiting after ten virtual minutes");
  wakes_.insert(wake);
  --running_;
  changed_.notify_all();
  changed_.wait(hold, [&] { return running_ == 0 && *wakes_.begin() == wake; });
  wakes_.erase(wakes_.find(wake));
  now_ = wake;
  ++running_;
}

void PlaceForeignLock(const std::string& path) {
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
  timespec later[2];
  ::clock_gettime(CLOCK_REALTIME, &later[0]);
  later[0].tv_sec += 4;
  later[1] = later[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
}

void SharedTime::Leave() {
  std::lock_guard<std::mutex> hold(mutex_);
  --running_;
  changed_.notify_all();
}

}  // namespace kw
