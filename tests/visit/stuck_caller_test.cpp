// A caller who stops reading: a whole visit in-process on virtual time, the
// caller on a real socket pair whose buffer is already full, so every write
// of the visit finds no room.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Should a write block for real, the caller starts reading after a few
// seconds, so the test fails instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(int caller_end) : thread_([this, caller_end] {
    for (int waited = 0; !done_ && waited < 5000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    char sink[65536];
    while (!done_) {
      bitten_ = true;
      (void)!recv(caller_end, sink, sizeof sink, MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }) {}
  ~Watchdog() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool bitten() const { return bitten_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> bitten_{false};
  std::thread thread_;
};

TEST(StuckCaller, NeverReadingEndsAtTheTimeLimitWithTheRecordsSaved) {
  VisitWorld world(
      {PlayerSpec{"Gareth", "Gareth Lund", [](HostPlayerRecord& r) { r.Gold = 2100000000; }}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0, 1);  // one minute left
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_TRUE(FillSocket(ends[0]));

  VisitOptions options;
  options.keys = "\rHNN\r";
  options.prepare = [door_end = ends[0]](kw::Run& run) {
    run.services.open_connection = [door_end](int) {
      return std::make_unique<FdConnection>(door_end, door_end, LineProtocol::kRaw);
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
