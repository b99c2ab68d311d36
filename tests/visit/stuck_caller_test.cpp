// A caller who stops reading: a whole visit in-process on virtual time, the
// caller on a real socket pair whose buffer is already full, so every write
// of the visit finds no room.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/caller_transports.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Should a write block for real, the caller starts reading, so the test
// fails instead of hanging. A blocked write is told from a slow run (a
// sanitizer build, a loaded machine) by the CPU time of the run's thread: a
// thread blocked in a write uses none, a slow one keeps using it. So the
// watchdog bites once that thread has used no CPU time for a few seconds of
// real time, however long the whole run takes.
class Watchdog {
 public:
  explicit Watchdog(int caller_end) {
    EXPECT_EQ(pthread_getcpuclockid(pthread_self(), &run_thread_clock_), 0);
    thread_ = std::thread([this, caller_end] { Watch(caller_end); });
  }
  ~Watchdog() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool bitten() const { return bitten_; }

 private:
  static constexpr auto kStillFor = std::chrono::seconds(3);

  int64_t RunThreadCpuNs() const {
    timespec used{};
    clock_gettime(run_thread_clock_, &used);
    return int64_t{used.tv_sec} * 1000000000 + used.tv_nsec;
  }

  void Watch(int caller_end) {
    int64_t cpu = RunThreadCpuNs();
    auto still_since = std::chrono::steady_clock::now();
    while (!done_ && std::chrono::steady_clock::now() - still_since < kStillFor) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (const int64_t now = RunThreadCpuNs(); now != cpu) {
        cpu = now;
        still_since = std::chrono::steady_clock::now();
      }
    }
    char sink[65536];
    while (!done_) {
      bitten_ = true;
      (void)!recv(caller_end, sink, sizeof sink, MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  clockid_t run_thread_clock_{};
  std::atomic<bool> done_{false};
  std::atomic<bool> bitten_{false};
  std::thread thread_;
};

TEST(StuckCaller, NeverReadingEndsAtTheTimeLimitWithTheRecordsSaved) {
  VisitWorld world(
      {PlayerSpec{.change = [](HostPlayerRecord& r) { r.Gold = 2100000000; }}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0, 1);  // one minute left
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_TRUE(FillSocket(ends[0]));

  VisitOptions options;
  options.keys = "\rHNN\r";
  options.prepare = [door_end = ends[0]](kw::Run& run) {
    run.services.open_connection = [door_end](const CallerLine&) {
      return std::make_unique<Connection>(std::make_unique<SocketTransport>(door_end), LineProtocol::kRaw);
    };
  };
  Watchdog watchdog(ends[1]);
  VisitResult visit = RunVisit(world, options);
  watchdog.Stop();

  EXPECT_FALSE(watchdog.bitten()) << "a write to the caller blocked the run";
  EXPECT_EQ(visit.exit_code, 1);
  EXPECT_LE(visit.virtual_ms, 65000);
  // The end steps ran: the capped gold saved, the hand-off file rewritten
  // with no minutes left, the visit counted.
  EXPECT_EQ(world.PlayerOnDisk(0).Gold, 2000000000);
  EXPECT_TRUE(Contains(world.ReadHostFile("INFO.1"), "\r\n0\r\nGareth Lund\r\n"));
  ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
  EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, 1);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace kw
