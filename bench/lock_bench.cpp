// Lock-file protocol cost on PLAYER.DAT.
//
// 1. Uncontended: LockFile + open + read one 236-byte record + close +
//    UnlockFile, timed one round at a time; median and tail.
// 2. Contended: 16 processes run the same loop for a fixed time on one lock;
//    total rounds per second. The same 16 processes then run the loop guarded
//    by flock(2) on a lock file instead (opened, locked, unlocked and closed
//    each round, as each lock-file round stands on its own), side by side in
//    one run.
//
// Exits 0 when the uncontended median is under 100 us and the contended
// throughput is at least half of flock's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "module/host_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "visitors/lock.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRecords = 200;
constexpr int kUncontendedRounds = 20000;
constexpr int kProcesses = 16;
constexpr double kContendedSeconds = 2.0;

enum class Guard { kLockFile, kFlock };

void OneRound(Guard guard, const std::string& player_file, const std::string& flock_file,
              kw::Clock& clock, int record) {
  if (guard == Guard::kLockFile) {
    kw::HeldLock lock = kw::LockFile(player_file, clock);
    (void)kw::ReadRecord(player_file, record, kw::kHostRecordSize);
    kw::UnlockFile(lock);
  } else {
    int fd = ::open(flock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ::flock(fd, LOCK_EX);
    (void)kw::ReadRecord(player_file, record, kw::kHostRecordSize);
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
}

// Rounds per second of `processes` processes together.
double Throughput(Guard guard, int processes, const std::string& player_file,
                  const std::string& flock_file) {
  int pipes[2];
  if (::pipe(pipes) != 0) std::exit(2);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t child = ::fork();
    if (child == 0) {
      kw::SystemClock clock;
      long rounds = 0;
      auto end = Steady::now() + std::chrono::duration<double>(kContendedSeconds);
      while (Steady::now() < end) OneRound(guard, player_file, flock_file, clock, (p + rounds++) % kRecords);
      if (::write(pipes[1], &rounds, sizeof rounds) != sizeof rounds) ::_exit(1);
      ::_exit(0);
    }
    children.push_back(child);
  }
  long total = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    long rounds = 0;
    if (::read(pipes[0], &rounds, sizeof rounds) == sizeof rounds) total += rounds;
  }
  for (pid_t child : children) ::waitpid(child, nullptr, 0);
  ::close(pipes[0]);
  ::close(pipes[1]);
  return static_cast<double>(total) / kContendedSeconds;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "kelwick-lock-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 2;
  dir += "/";
  std::string player_file = dir + "PLAYER.DAT";
  std::string flock_file = dir + "PLAYER.LCK";
  kw::WriteFileAtomic(player_file, std::string(kRecords * kw::kHostRecordSize, 'p'));
  for (int i = 0; i < 20; ++i) kw::WriteFileAtomic(dir + "OTHER" + std::to_string(i) + ".DAT", "x");

  kw::SystemClock clock;
  std::vector<double> micros;
  micros.reserve(kUncontendedRounds);
  for (int i = 0; i < kUncontendedRounds; ++i) {
    auto start = Steady::now();
    OneRound(Guard::kLockFile, player_file, flock_file, clock, i % kRecords);
    micros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
  double median = at(0.5);
  std::printf("uncontended LockFile+open+read+close+UnlockFile, %d rounds\n", kUncontendedRounds);
  std::printf("  median %.1f us   p90 %.1f   p99 %.1f   max %.1f\n", median, at(0.9), at(0.99),
              micros.back());

  // One process alone first: the cost of a round without any contention.
  double lock_files_alone = Throughput(Guard::kLockFile, 1, player_file, flock_file);
  double flocks_alone = Throughput(Guard::kFlock, 1, player_file, flock_file);
  double lock_files = Throughput(Guard::kLockFile, kProcesses, player_file, flock_file);
  double flocks = Throughput(Guard::kFlock, kProcesses, player_file, flock_file);
  double ratio = lock_files / flocks;
  std::printf("rounds per second, %.0f s each      lock files      flock   ratio\n", kContendedSeconds);
  std::printf("  1 process alone            %10.0f %10.0f   %.2f\n", lock_files_alone, flocks_alone,
              lock_files_alone / flocks_alone);
  std::printf("  %d processes contending    %10.0f %10.0f   %.2f\n", kProcesses, lock_files, flocks,
              ratio);

  bool median_ok = median < 100.0;
  bool ratio_ok = ratio >= 0.5;
  std::printf("median %.1f us (limit 100): %s\n", median, median_ok ? "ok" : "TOO SLOW");
  std::printf("throughput ratio %.2f (limit 0.50): %s\n", ratio, ratio_ok ? "ok" : "TOO SLOW");
  std::filesystem::remove_all(dir);
  return median_ok && ratio_ok ? 0 : 1;
}
