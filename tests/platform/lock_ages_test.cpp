// The ages of lock files judged on a board whose nodes' clocks disagree with
// the file system's (nodes on several machines, the files on a server that
// sets their times by its own clock).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/lock.h"
#include "platform/temporary_files.h"
#include "tests/harness/event_clock.h"
#include "tests/harness/host_fixture.h"
#include "tests/harness/skewed_clocks.h"

namespace kw {
namespace {

constexpr int64_t kSecondMs = 1000;

int64_t ModifiedMs(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return MillisecondsOf(info.st_mtim);
}

int64_t ModifiedNs(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

void MakeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

struct LockAgesTest : ::testing::Test {
  HostFixture files;
  EventClock clock;
  std::string data() { return files.Path("PLAYER.DAT"); }
  std::string lock() { return files.Path("PLAYER.DAX"); }
  std::string claim() { return files.Path(".PLAYER.DAX.take"); }

  // A lock left `age_ms` ago by the file system's clock: made, then its time
  // set back from the one the file system gave it.
  void LeaveLock(const std::string& path, int64_t age_ms) {
    MakeFile(path);
    const int64_t at_ms = ModifiedMs(path) - age_ms;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(at_ms / 1000), (at_ms % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(LockAgesTest, TheFileSystemsTimeIsReadFromAProbeThatLeavesNothingBehind) {
  MakeFile(files.Path("before"));
  std::optional<int64_t> now = FileSystemMsNow(files.dir());
  MakeFile(files.Path("after"));
  ASSERT_TRUE(now);
  EXPECT_GE(*now, ModifiedMs(files.Path("before")));
  EXPECT_LE(*now, ModifiedMs(files.Path("after")));
  EXPECT_EQ(FilesIn(files.dir()), (std::set<std::string>{"before", "after"}));

  // A probe of this process's name left by a process of the same number
  // killed half-way: the next name is taken, the leftover left to the
  // clean-up of temporaries.
  const std::string leftover = TemporaryNameFor(files.Path("clock"), ThisProcess(), 0);
  MakeFile(leftover);
  EXPECT_TRUE(FileSystemMsNow(files.dir()));
  EXPECT_EQ(FilesIn(files.dir()).size(), 3u);

  EXPECT_FALSE(FileSystemMsNow(files.Path("no/such/dir")));
}

class NodeClockOffsetTest : public LockAgesTest, public ::testing::WithParamInterface<int64_t> {
 protected:
  SkewedClocks clocks;
  void SetUp() override { clocks.node_offset_ms = GetParam(); }
};

// A lock no older than the stale limit by the file system's clock stays,
// whichever way this node's clock is off; an older one goes. Both the single
// look and the directory sweep of the clean-up at entry.
TEST_P(NodeClockOffsetTest, TheCleanUpAtEntryRemovesOnlyLocksStaleByTheFileSystemsClock) {
  {
    HeldLock live = LockFile(data(), clock);  // another node's, just taken
    EXPECT_FALSE(RemoveLockIfStale(lock(), clocks));
    const char* const names[] = {"PLAYER.DAX"};
    EXPECT_EQ(RemoveStaleLocks(files.dir(), names, clocks), 0);
    EXPECT_TRUE(live.StillOurs());
  }
  struct Case {
    int64_t age_ms;
    bool stale;
  };
  for (const Case& c : {Case{2 * kSecondMs, false}, Case{kStaleLockMs - 500, false},
                        Case{kStaleLockMs + 500, true}, Case{60 * kSecondMs, true}}) {
    SCOPED_TRACE(c.age_ms);
    LeaveLock(lock(), c.age_ms);
    EXPECT_EQ(RemoveLockIfStale(lock(), clocks), c.stale);
    ::unlink(lock().c_str());
    LeaveLock(files.Path("KELWTIME.DAX"), c.age_ms);
    const char* const names[] = {"kelwtime.dax"};
    EXPECT_EQ(RemoveStaleLocks(files.dir(), names, clocks), c.stale ? 1 : 0);
    EXPECT_NE(files.Exists("KELWTIME.DAX"), c.stale);
    ::unlink(files.Path("KELWTIME.DAX").c_str());
  }
}

// Another node is taking a leftover lock over: its claim, just made, is
// left to it whichever way this node's clock is off. Once the file system's
// clock has moved past the claim limit, the claim is a leftover too: it is
// cleared, and the lock goes at the next look.
TEST_P(NodeClockOffsetTest, ATakeOverClaimIsClearedOnlyWhenOldByTheFileSystemsClock) {
  LeaveLock(lock(), 60 * kSecondMs);
  ASSERT_EQ(::link(lock().c_str(), claim().c_str()), 0);
  EXPECT_FALSE(RemoveLockIfStale(lock(), clocks));
  const char* const names[] = {"PLAYER.DAX"};
  EXPECT_EQ(RemoveStaleLocks(files.dir(), names, clocks), 0);
  EXPECT_TRUE(files.Exists(".PLAYER.DAX.take"));
  EXPECT_TRUE(files.Exists("PLAYER.DAX"));

  clocks.file_system_later_ms = kStaleClaimMs;
  EXPECT_FALSE(RemoveLockIfStale(lock(), clocks));
  EXPECT_FALSE(files.Exists(".PLAYER.DAX.take"));
  EXPECT_TRUE(RemoveLockIfStale(lock(), clocks));
  EXPECT_EQ(FilesIn(files.dir()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(NodeAheadAndBehind, NodeClockOffsetTest,
                         ::testing::Values(10 * kSecondMs, -10 * kSecondMs),
                         [](const auto& info) {
                           return std::string(info.param > 0 ? "Ahead" : "Behind");
                         });

// The file system's time costs a probe only where an age is judged: none
// for a directory without leftover locks, one for a sweep however many locks
// (and claims) it finds.
TEST_F(LockAgesTest, TheFileSystemsTimeIsReadOnlyWhereAnAgeIsJudged) {
  SkewedClocks clocks;
  const char* const names[] = {"PLAYER.DAX", "KELWTIME.DAX", "KELWPLAY.DAX"};
  EXPECT_EQ(RemoveStaleLocks(files.dir(), names, clocks), 0);
  EXPECT_FALSE(RemoveLockIfStale(lock(), clocks));
  EXPECT_EQ(clocks.probes, 0);

  LeaveLock(lock(), 60 * kSecondMs);
  ASSERT_EQ(::link(lock().c_str(), claim().c_str()), 0);
  LeaveLock(files.Path("KELWTIME.DAX"), 60 * kSecondMs);
  LeaveLock(files.Path("KELWPLAY.DAX"), 0);
  EXPECT_EQ(RemoveStaleLocks(files.dir(), names, clocks), 1);
  EXPECT_EQ(clocks.probes, 1);
  EXPECT_FALSE(files.Exists("KELWTIME.DAX"));
  EXPECT_TRUE(files.Exists("KELWPLAY.DAX"));
}

// Where no probe can be made, this node's clock judges, as before.
TEST_F(LockAgesTest, WithoutAProbeThisNodesClockJudges) {
  SkewedClocks clocks;
  clocks.probe_possible = false;
  LeaveLock(lock(), 0);
  EXPECT_FALSE(RemoveLockIfStale(lock(), clocks));
  clocks.node_offset_ms = kStaleLockMs + kSecondMs;
  EXPECT_TRUE(RemoveLockIfStale(lock(), clocks));
}

// Renewals in quick succession each move the lock's time on (however coarse
// the file system's clock), and by the file system's clock: never past its
// time now by more than the steps that make each change seen.
TEST_F(LockAgesTest, EveryRenewalMovesTheLocksTimeOnByTheFileSystemsClock) {
  HeldLock held = LockFile(data(), clock);
  int64_t last_ns = ModifiedNs(lock());
  for (int i = 0; i < 5; ++i) {
    held.Renew();
    EXPECT_TRUE(held.StillOurs());
    EXPECT_GT(ModifiedNs(lock()), last_ns);
    last_ns = ModifiedNs(lock());
  }
  std::optional<int64_t> now = FileSystemMsNow(files.dir());
  ASSERT_TRUE(now);
  EXPECT_LE(last_ns / 1000000, *now + 1);
}

}  // namespace
}  // namespace kw
