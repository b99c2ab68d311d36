#include "platform/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"

namespace kw {
namespace {

ino_t InodeOf(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

void Touch(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

// Virtual time in which something else happens once, at a given moment (as
// another node would act while we sleep).
class EventClock final : public Clock {
 public:
  int64_t MonotonicMs() override { return now_; }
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
  int sleeps() const { return sleeps_; }

 private:
  int64_t now_ = 0, event_at_ = 0;
  int sleeps_ = 0;
  std::function<void()> event_;
};

struct LockTest : ::testing::Test {
  HostFixture files;
  EventClock clock;
  std::string data() { return files.Path("PLAYER.DAT"); }
  std::string lock() { return files.Path("PLAYER.DAX"); }
};

TEST_F(LockTest, NamesReplaceTheLastCharacterOfTheResolvedName) {
  EXPECT_EQ(LockNameFor("/x/PLAYER.DAT"), "/x/PLAYER.DAX");
  EXPECT_EQ(LockNameFor("/x/KELW-USE.TXT"), "/x/KELW-USE.TXX");
  Touch(files.Path("lognow.txt"));
  EXPECT_EQ(LockNameFor(files.Path("LOGNOW.TXT")), files.Path("lognow.txX"));
}

TEST_F(LockTest, TakeAndReleaseWithoutWaiting) {
  {
    HeldLock held = LockFile(data(), clock);
    EXPECT_TRUE(held.held());
    EXPECT_EQ(FileSize(lock()), 0);
    EXPECT_TRUE(UnlockFile(held));
    EXPECT_FALSE(files.Exists("PLAYER.DAX"));
  }
  try {
    HeldLock held = LockFile(data(), clock);
    throw std::runtime_error("failure while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(files.Exists("PLAYER.DAX"));  // released on the way out
  EXPECT_EQ(clock.sleeps(), 0);
  EXPECT_THROW((void)LockFile(files.Path("no/such/dir/PLAYER.DAT"), clock), FatalIoError);
}

TEST_F(LockTest, StaleLockIsTakenOverAfter55Ticks) {
  Touch(lock());  // left by a crashed node
  HeldLock held = LockFile(data(), clock);
  EXPECT_GE(clock.MonotonicMs(), kStaleLockMs);
  EXPECT_LE(clock.MonotonicMs(), kStaleLockMs + 2);
  EXPECT_NEAR(kStaleLockMs, 3021, 1);
  EXPECT_GT(clock.sleeps(), 1000);  // slept in small steps, never spun
  EXPECT_TRUE(held.held());
  EXPECT_TRUE(files.Exists("PLAYER.DAX"));
  EXPECT_TRUE(UnlockFile(held));
}

TEST_F(LockTest, ForeignLockInOtherCaseIsHonoured) {
  Touch(files.Path("player.dax"));
  // While it waits, its own spelling of the lock is not left in place for
  // the other nodes to wait on.
  bool own_lock_while_waiting = true;
  clock.At(1000, [&] { own_lock_while_waiting = ::access(lock().c_str(), F_OK) == 0; });
  HeldLock held = LockFile(data(), clock);
  EXPECT_FALSE(own_lock_while_waiting);
  EXPECT_GE(clock.MonotonicMs(), kStaleLockMs);
  EXPECT_FALSE(files.Exists("player.dax"));
  EXPECT_TRUE(held.held());
}

TEST_F(LockTest, LockThatChangedHandsIsNotRemovedAsStale) {
  Touch(lock());
  // Two seconds in, its holder releases and another node takes it.
  ino_t fresh = 0;
  clock.At(2000, [&] {
    ::unlink(lock().c_str());
    Touch(lock());
    fresh = InodeOf(lock());
  });
  HeldLock held = LockFile(data(), clock);
  EXPECT_NE(fresh, 0u);
  EXPECT_GE(clock.MonotonicMs(), 2000 + kStaleLockMs);  // the new lock got its full time
}

TEST_F(LockTest, ReleaseLeavesALockThatIsNoLongerOurs) {
  HeldLock held = LockFile(data(), clock);
  // Taken over as stale while we were slow: the file now belongs to another
  // (made seconds later; it may even have our inode number again).
  ::unlink(lock().c_str());
  Touch(lock());
  timespec later[2];
  ::clock_gettime(CLOCK_REALTIME, &later[0]);
  later[0].tv_sec += 4;
  later[1] = later[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, lock().c_str(), later, 0), 0);
  ino_t theirs = InodeOf(lock());
  EXPECT_FALSE(UnlockFile(held));
  EXPECT_EQ(InodeOf(lock()), theirs);
}

TEST_F(LockTest, CleanUpRemovesOnlyLocksOlderThanTheStaleLimit) {
  Touch(lock());
  struct stat info{};
  ::stat(lock().c_str(), &info);
  int64_t made_ms = int64_t{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000;
  EXPECT_FALSE(RemoveLockIfStale(lock()));  // fresh, real time
  EXPECT_FALSE(RemoveLockIfStale(lock(), made_ms + 2000));
  EXPECT_TRUE(files.Exists("PLAYER.DAX"));
  EXPECT_TRUE(RemoveLockIfStale(files.Path("player.dax"), made_ms + kStaleLockMs + 1));
  EXPECT_FALSE(files.Exists("PLAYER.DAX"));
  EXPECT_FALSE(RemoveLockIfStale(lock(), made_ms + 100000));  // nothing there
}

// --- Real processes ---

int WaitFor(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(LockTest, TwoProcessesNeverLoseAnUpdate) {
  constexpr int kRounds = 10000;
  files.WriteFile("PLAYER.DAT", std::string(kHostRecordSize, '\0'));
  auto worker = [&] {
    SystemClock real;
    for (int i = 0; i < kRounds; ++i) {
      HeldLock held = LockFile(data(), real);
      int fd = ::open(data().c_str(), O_RDWR);
      int32_t counter = 0;
      if (fd < 0 || ::pread(fd, &counter, 4, 0) != 4) ::_exit(3);
      ++counter;
      if (::pwrite(fd, &counter, 4, 0) != 4) ::_exit(4);
      ::close(fd);
    }
    ::_exit(0);
  };
  pid_t first = ::fork();
  if (first == 0) worker();
  pid_t second = ::fork();
  if (second == 0) worker();
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(WaitFor(second), 0);
  std::string contents = files.ReadFile("PLAYER.DAT");
  int32_t counter = 0;
  std::memcpy(&counter, contents.data(), 4);
  EXPECT_EQ(counter, 2 * kRounds);
  EXPECT_FALSE(files.Exists("PLAYER.DAX"));
}

TEST_F(LockTest, LockOfAKilledProcessIsTakenOverInAboutThreeSeconds) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    SystemClock real;
    HeldLock held = LockFile(data(), real);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(holder, SIGKILL);
  WaitFor(holder);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(files.Exists("PLAYER.DAX"));

  SystemClock real;
  int64_t start = real.MonotonicMs();
  HeldLock held = LockFile(data(), real);
  int64_t waited = real.MonotonicMs() - start;
  EXPECT_GE(waited, kStaleLockMs);
  EXPECT_LT(waited, kStaleLockMs + 1000);
  EXPECT_TRUE(held.held());
}

}  // namespace
}  // namespace kw
