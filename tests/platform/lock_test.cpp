#include "platform/lock.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/lock_trace.h"
#include "tests/harness/event_clock.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"
#include "tests/harness/shared_time.h"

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

int64_t ModifiedNs(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}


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

TEST_F(LockTest, TakeOverWaitsForAnotherNodesClaimAndKeepsItsCount) {
  Touch(lock());
  // Another node is in the middle of taking the stale lock over: its claim
  // names the lock file. It finishes a second after our count ran out.
  const std::string claim = files.Path(".PLAYER.DAX.take");
  ASSERT_EQ(::link(lock().c_str(), claim.c_str()), 0);
  bool lock_there_at_claim = false;
  clock.At(kStaleLockMs + 1000, [&] {
    lock_there_at_claim = files.Exists("PLAYER.DAX");
    ::unlink(claim.c_str());
  });
  HeldLock held = LockFile(data(), clock);
  EXPECT_TRUE(lock_there_at_claim);  // not taken over under the claim
  EXPECT_TRUE(held.held());
  // Taken at once after the claim went, not a whole stale limit later.
  EXPECT_LE(clock.MonotonicMs(), kStaleLockMs + 1000 + 2);
  EXPECT_FALSE(files.Exists(".PLAYER.DAX.take"));
}

// Its maker was killed in the middle of a take-over and left its claim: once
// the claim is older than the claim limit the next waiter clears it and
// takes the stale lock over. The claim's age is its change time, which only
// the file system sets, so the test waits out the claim limit for real.
TEST_F(LockTest, ALeftoverClaimOlderThanTheClaimLimitIsClearedAndTheLockTakenOver) {
  Touch(lock());
  const std::string claim = files.Path(".PLAYER.DAX.take");
  ASSERT_EQ(::link(lock().c_str(), claim.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(kStaleClaimMs + 50));
  clock.At(kStaleLockMs + 10000,
           [] { throw std::runtime_error("still waiting 10 s after the lock went stale"); });
  HeldLock held = LockFile(data(), clock);
  EXPECT_TRUE(held.held());
  EXPECT_LE(clock.MonotonicMs(), kStaleLockMs + 5);
  EXPECT_FALSE(files.Exists(".PLAYER.DAX.take"));
}

TEST_F(LockTest, ReleaseAndRenewalLeaveALockThatIsNoLongerOurs) {
  HeldLock held = LockFile(data(), clock);
  PlaceForeignLock(lock());  // taken over as stale while we were slow
  ino_t theirs = InodeOf(lock());
  int64_t their_time = ModifiedNs(lock());
  held.Renew();
  EXPECT_EQ(ModifiedNs(lock()), their_time);
  EXPECT_FALSE(UnlockFile(held));
  EXPECT_EQ(InodeOf(lock()), theirs);
}

// Node A holds the player file's lock and waits for the time file's, left by
// a crashed node (and made anew two seconds in, so A waits past the stale
// limit of the first). Node B waits for the player file's lock meanwhile.
TEST_F(LockTest, AHolderWaitingForASecondLockIsNotTakenOverUntilItStops) {
  const std::string time_file = files.Path("KELWTIME.DAT");
  Touch(files.Path("KELWTIME.DAX"));
  HeldLock a_first;
  int64_t a_holds_both_at = -1, b_took_at = -1;
  SharedTime::Run({
      [&](Clock& a) {
        a_first = LockFile(data(), a);
        HeldLock second = LockFile(time_file, a, {&a_first});
        a_holds_both_at = a.MonotonicMs();
        // Then A stops for good, its first lock left in place.
        second = HeldLock();
      },
      [&](Clock& b) {
        b.SleepMs(10);
        HeldLock taken = LockFile(data(), b);
        b_took_at = b.MonotonicMs();
      },
      [&](Clock& crashed) {
        crashed.SleepMs(2000);
        PlaceForeignLock(files.Path("KELWTIME.DAX"));
      },
  });
  EXPECT_GE(a_holds_both_at, 2000 + kStaleLockMs);
  // B waited while A lived, then took the lock over a stale limit after A's
  // last renewal.
  EXPECT_GT(b_took_at, a_holds_both_at + kStaleLockMs - kLockRenewalMs);
  EXPECT_LE(b_took_at, a_holds_both_at + kStaleLockMs + 5);
  EXPECT_FALSE(a_first.StillOurs());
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

// --- Writes under a lock ---

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct GuardedWrite {
  const char* name;
  std::function<void(const HeldLock&, const std::string&)> write;
};

void PrintTo(const GuardedWrite& write, std::ostream* out) { *out << write.name; }

class LockLostTest : public LockTest, public ::testing::WithParamInterface<GuardedWrite> {};

TEST_P(LockLostTest, WriteIsRefusedNamingTheLockAndTheFileStaysAsItWas) {
  files.WriteFile("PLAYER.DAT", "abcdef");
  LockTrace trace(files.Path("trace.txt"));
  clock.set_lock_trace(&trace);
  HeldLock held = LockFile(data(), clock);
  GetParam().write(held, data());  // while ours, the write goes through
  const std::string before = files.ReadFile("PLAYER.DAT");
  PlaceForeignLock(lock());
  try {
    GetParam().write(held, data());
    FAIL() << "wrote under a lock taken over";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(error.path(), lock());
    EXPECT_EQ(std::string(error.what()),
              "I/O error: cannot keep the lock " + lock() + ": taken over by another node");
  }
  EXPECT_EQ(files.ReadFile("PLAYER.DAT"), before);
  std::string last_line;
  for (std::string line : SplitLines(files.ReadFile("trace.txt"))) last_line = line;
  EXPECT_NE(last_line.find(" lost " + lock() + " " + data()), std::string::npos) << last_line;
  EXPECT_EQ(FilesIn(files.dir()),  // nothing half-written left behind
            (std::set<std::string>{"PLAYER.DAT", "PLAYER.DAX", "trace.txt"}));
}

// A lock held long enough to have been taken over during a stop is checked
// once more as it is deleted (moved aside first): its own goes, nothing is
// left beside it, and a foreign one found at the first look stays.
TEST_F(LockTest, ALongHeldLockIsReleasedThroughTheMoveAside) {
  files.WriteFile("PLAYER.DAT", "x");
  HeldLock held = LockFile(data(), clock);
  clock.SleepMs(kStaleLockMs);
  EXPECT_TRUE(UnlockFile(held));
  EXPECT_EQ(FilesIn(files.dir()), std::set<std::string>{"PLAYER.DAT"});
  HeldLock again = LockFile(data(), clock);
  clock.SleepMs(kStaleLockMs);
  PlaceForeignLock(lock());
  ino_t theirs = InodeOf(lock());
  EXPECT_FALSE(UnlockFile(again));
  EXPECT_EQ(InodeOf(lock()), theirs);
}

// The same, with the lock taken over between that first look and the move
// aside: what was moved is not ours, so it is put back under its name, and
// nothing is left beside it.
TEST_F(LockTest, ALockTakenOverJustBeforeTheMoveAsideIsPutBack) {
  files.WriteFile("PLAYER.DAT", "x");
  HeldLock held = LockFile(data(), clock);
  clock.SleepMs(kStaleLockMs);
  ino_t theirs = 0;
  // The release looks at the clock between its look at the lock and the move.
  clock.OnNextTimeRead([&] {
    PlaceForeignLock(lock());
    theirs = InodeOf(lock());
  });
  EXPECT_FALSE(UnlockFile(held));
  ASSERT_NE(theirs, 0u);
  EXPECT_EQ(InodeOf(lock()), theirs);
  EXPECT_EQ(FilesIn(files.dir()), (std::set<std::string>{"PLAYER.DAT", "PLAYER.DAX"}));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, LockLostTest,
    ::testing::Values(
        GuardedWrite{"WriteAt", [](const HeldLock& held,
                                   const std::string& file) { WriteRecord(held, file, 1, "xy"); }},
        GuardedWrite{"Append", [](const HeldLock& held,
                                  const std::string& file) { AppendToFile(held, file, "gh"); }},
        GuardedWrite{"Replace", [](const HeldLock& held, const std::string& file) {
                       WriteFileAtomic(held, file, "new");
                     }},
        // Written before the lock is there, put in place under it (and under
        // the lock of what it copies, here the same one).
        GuardedWrite{"Staged", [](const HeldLock& held, const std::string& file) {
                       StagedFile staged(file, "copy");
                       staged.PutInPlace(held, held);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockTest, NoFileIsMadeUnderALockTakenOver) {
  const std::function<void(const HeldLock&, const std::string&)> makers[] = {
      [](const HeldLock& held, const std::string& file) { WriteRecord(held, file, 0, "xy"); },
      [](const HeldLock& held, const std::string& file) { WriteFileAtomic(held, file, ""); },
  };
  for (const auto& make : makers) {
    HeldLock held = LockFile(files.Path("NEW.DAT"), clock);
    PlaceForeignLock(files.Path("NEW.DAX"));
    EXPECT_THROW(make(held, files.Path("NEW.DAT")), FatalIoError);
    EXPECT_FALSE(files.Exists("NEW.DAT"));
    ::unlink(files.Path("NEW.DAX").c_str());
  }
}

// Each line without its process id and time, which are checked on the way.
std::vector<std::string> TraceEvents(const std::string& trace_file) {
  std::vector<std::string> events;
  int64_t last_ns = 0;
  for (const std::string& line : SplitLines(ReadWholeFile(trace_file).value_or(""), 100000)) {
    std::istringstream fields(line);
    pid_t pid = 0;
    int64_t ns = 0;
    fields >> pid >> ns;
    EXPECT_EQ(pid, ::getpid()) << line;
    EXPECT_GE(ns, last_ns) << line;
    last_ns = ns;
    std::string rest;
    std::getline(fields, rest);
    events.push_back(rest.substr(1));
  }
  return events;
}

TEST_F(LockTest, TraceRecordsTheLockAndEveryWriteUnderIt) {
  files.WriteFile("PLAYER.DAT", "");
  LockTrace trace(files.Path("trace.txt"));
  ASSERT_TRUE(trace.on());
  clock.set_lock_trace(&trace);
  Touch(lock());  // left by a crashed node
  {
    HeldLock held = LockFile(data(), clock);
    WriteFileAtomic(held, data(), std::string("\x00\xff", 2));
    WriteRecord(held, data(), 2, "AB");
    AppendToFile(held, data(), "\r\n");
    WriteFileAtomic(held, data(), "kept", WhenThere::kKeep);  // there already: no change
  }
  HeldLock unrecorded;  // a lock taken without the trace records nothing
  clock.set_lock_trace(nullptr);
  unrecorded = LockFile(data(), clock);
  UnlockFile(unrecorded);
  Touch(lock());
  EXPECT_TRUE(RemoveLockIfStale(lock(), ModifiedNs(lock()) / 1000000 + kStaleLockMs, &trace));
  EXPECT_EQ(TraceEvents(files.Path("trace.txt")),
            (std::vector<std::string>{
                "takeover " + lock(),
                "take " + lock(),
                "replace " + data() + " 00ff",
                "write " + data() + " 4 4142",
                "append " + data() + " 0d0a",
                "release " + lock(),
                "takeover " + lock(),
            }));
}

TEST(LockTraceFromEnvironment, OpensTheNamedFileOnlyWhenAsked) {
  HostFixture files;
  const std::string file = files.Path("trace.txt");
  ::unsetenv("KELWICK_TRACE");
  EXPECT_EQ(LockTraceFromEnvironment(), nullptr);
  ::setenv("KELWICK_TRACE", file.c_str(), 1);
  std::unique_ptr<LockTrace> trace = LockTraceFromEnvironment();
  ::unsetenv("KELWICK_TRACE");
  ASSERT_NE(trace, nullptr);
  trace->Append("/data/X.DAT", "");
  const std::string line = files.ReadFile("trace.txt");
  EXPECT_EQ(line.substr(line.find(" append ")), " append /data/X.DAT \n");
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

// Real processes, because the fault is a race between them: many nodes that
// find the same stale lock at once must leave exactly one holder. The slower
// of two nodes taking it over must not move aside the lock the faster one has
// just made, or a third node makes its own in that moment and two hold it.
TEST_F(LockTest, NodesTakingOverOneStaleLockAtOnceLeaveOneHolder) {
  constexpr int kNodes = 16, kRounds = 250;
  const std::string marker = files.Path("HOLDER");
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = ::fork();
    if (pid == 0) {
      SystemClock real;
      for (int round = 0; round < kRounds; ++round) {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        RemoveLockIfStale(lock());
        HeldLock held = LockFile(data(), real);
        // A second holder finds the first one's marker.
        int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) ::_exit(2);
        ::close(fd);
        ::usleep(300);
        ::unlink(marker.c_str());
        if (!UnlockFile(held)) ::_exit(3);  // someone deleted our lock
        if (::write(done[1], &byte, 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    nodes.push_back(pid);
  }
  bool all_rounds = true;
  for (int round = 0; round < kRounds && all_rounds; ++round) {
    // A stale lock for everyone to find at once.
    Touch(lock());
    const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lock().c_str(), old, 0), 0);
    const std::string all(kNodes, 'g');
    ASSERT_EQ(::write(go[1], all.data(), all.size()), kNodes);
    char byte = 0;
    int finished = 0;
    pollfd ready{done[0], POLLIN, 0};
    while (finished < kNodes && ::poll(&ready, 1, 5000) == 1 && ::read(done[0], &byte, 1) == 1)
      ++finished;
    all_rounds = finished == kNodes;
  }
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
  if (!all_rounds)
    for (pid_t pid : nodes) ::kill(pid, SIGKILL);  // a node failed: the others wait for a round
  for (pid_t pid : nodes) EXPECT_EQ(WaitFor(pid), 0) << "2: two holders, 3: a lock deleted under its holder";
}

}  // namespace
}  // namespace kw
