// Lock-file protocol cost on PLAYER.DAT.
//
// 1. Uncontended: LockFile + open + read one 236-byte record + close +
//    UnlockFile, timed one round at a time; median and tail.
// 2. Contended: 16 processes run the same loop for a fixed time on one lock;
//    total rounds per second. The same 16 processes also run the loop guarded
//    by flock(2) on a lock file instead (opened, locked, unlocked and closed
//    each round, as each lock-file round stands on its own). The two take
//    turns in short phases, so a change in the machine's load meanwhile
//    weighs on both alike.
//
// Exits 0 when the uncontended median is under 100 us. The contended ratio
// against flock is information only: the cost of creating and deleting one
// file bounds it (the floor line prints that bound and how near we come).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "figure.h"
#include "host/host_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRecords = 200;
constexpr int kUncontendedRounds = 20000;
constexpr int kProcesses = 16;
constexpr double kPhaseSeconds = 0.5;
constexpr int kPhases = 4;  // per guard and process count: 2 s each in all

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

// Rounds of `processes` processes together in one phase.
long PhaseRounds(Guard guard, int processes, const std::string& player_file,
                  const std::string& flock_file) {
  int pipes[2];
  if (::pipe(pipes) != 0) std::exit(2);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t child = ::fork();
    if (child == 0) {
      kw::SystemClock clock;
      long rounds = 0;
      auto end = Steady::now() + std::chrono::duration<double>(kPhaseSeconds);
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
  return total;
}

struct Rates {
  double lock_files = 0;
  double flocks = 0;
};

// Rounds per second of each guard, their phases taking turns.
Rates Throughputs(int processes, const std::string& player_file, const std::string& flock_file) {
  long lock_files = 0, flocks = 0;
  for (int phase = 0; phase < kPhases; ++phase) {
    lock_files += PhaseRounds(Guard::kLockFile, processes, player_file, flock_file);
    flocks += PhaseRounds(Guard::kFlock, processes, player_file, flock_file);
  }
  double seconds = kPhases * kPhaseSeconds;
  return {lock_files / seconds, flocks / seconds};
}

// Median microseconds of `rounds` calls of `step`.
template <typename Step>
double MedianMicros(int rounds, Step step) {
  std::vector<double> micros;
  micros.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    auto start = Steady::now();
    step(i);
    micros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
  }
  std::nth_element(micros.begin(), micros.begin() + rounds / 2, micros.end());
  return micros[rounds / 2];
}

// What the file system and the kernel charge before any protocol: creating
// and deleting one empty file (the least a lock-file round does), a flock
// round, and the record read both guard. From these follows the best ratio
// any lock-file protocol could reach on this machine, which is returned.
double PrintFloor(const std::string& dir, const std::string& player_file,
                  const std::string& flock_file) {
  std::string bare = dir + "BARE.DAX";
  double create_delete = MedianMicros(kUncontendedRounds, [&](int) {
    ::close(::open(bare.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    ::unlink(bare.c_str());
  });
  double flock_round = MedianMicros(kUncontendedRounds, [&](int) {
    int fd = ::open(flock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ::flock(fd, LOCK_EX);
    ::flock(fd, LOCK_UN);
    ::close(fd);
  });
  double read = MedianMicros(kUncontendedRounds, [&](int i) {
    (void)kw::ReadRecord(player_file, i % kRecords, kw::kHostRecordSize);
  });
  std::printf("floor: create+delete one file %.1f us, flock round %.1f us, record read %.1f us\n",
              create_delete, flock_round, read);
  const double best = (flock_round + read) / (create_delete + read);
  std::printf("  best ratio for any lock-file protocol here: %.2f\n", best);
  kw::PrintFigure("lock.create_delete_us", create_delete, 1, "us");
  kw::PrintFigure("lock.flock_round_us", flock_round, 1, "us");
  kw::PrintFigure("lock.record_read_us", read, 1, "us");
  kw::PrintFigure("lock.floor_ratio", best, 2, "ratio");
  return best;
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

  kw::PrintFigure("lock.uncontended_median_us", median, 1, "us");
  kw::PrintFigure("lock.uncontended_p99_us", at(0.99), 1, "us");
  kw::PrintFigure("lock.uncontended_max_us", micros.back(), 1, "us");

  const double best = PrintFloor(dir, player_file, flock_file);

  // One process alone first: the cost of a round without any contention.
  Rates alone = Throughputs(1, player_file, flock_file);
  Rates contended = Throughputs(kProcesses, player_file, flock_file);
  double ratio = contended.lock_files / contended.flocks;
  std::printf("rounds per second, %.0f s each      lock files      flock   ratio\n",
              kPhases * kPhaseSeconds);
  std::printf("  1 process alone            %10.0f %10.0f   %.2f\n", alone.lock_files, alone.flocks,
              alone.lock_files / alone.flocks);
  std::printf("  %d processes contending    %10.0f %10.0f   %.2f\n", kProcesses,
              contended.lock_files, contended.flocks, ratio);

  kw::PrintFigure("lock.alone_rounds_per_s", alone.lock_files, 0, "rounds/s");
  kw::PrintFigure("lock.alone_ratio", alone.lock_files / alone.flocks, 2, "ratio");
  kw::PrintFigure("lock.contended_rounds_per_s", contended.lock_files, 0, "rounds/s");
  kw::PrintFigure("lock.contended_flock_rounds_per_s", contended.flocks, 0, "rounds/s");
  kw::PrintFigure("lock.contended_ratio", ratio, 2, "ratio");
  kw::PrintFigure("lock.contended_of_floor", ratio / best, 2, "ratio");

  bool median_ok = median < 100.0;
  std::printf("median %.1f us (limit 100): %s\n", median, median_ok ? "ok" : "TOO SLOW");
  std::printf("throughput ratio %.2f, %.2f of the floor's %.2f (information)\n", ratio,
              ratio / best, best);
  std::filesystem::remove_all(dir);
  return median_ok ? 0 : 1;
}
