// Start-up benchmark: the time from starting a program on a pseudo-terminal
// to the first byte it writes there, for kelwick with no command word (the
// usage screen) side by side with a one-byte C++ baseline, and kelwick's peak
// resident memory once the usage screen stands.
//
//   startup_bench [runs]     (default 25; at least 20)
//
// Runs alternate between the two programs so that a change in the machine's
// load hits both alike. Exit code 0 when kelwick's median is within 2 ms of
// the baseline's and its peak memory stays under 8 MB.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "figure.h"
#include "platform/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLatencyMarginMs = 2.0;
constexpr long kMemoryLimitKb = 8 * 1024;
constexpr int kReadLimitMs = 5000;

struct Sample {
  double first_byte_ms = -1;
  long peak_rss_kb = 0;
};

// Starts `program` on a new pseudo-terminal and times its first byte. With
// `until` set, keeps reading (through our ANSI interpreter) until the screen
// holds that text, then stops the program; otherwise lets it end by itself.
Sample RunOnce(const char* program, const char* until) {
  Sample sample;
  winsize size{};
  size.ws_row = kw::LocalScreen::kRows;
  size.ws_col = kw::LocalScreen::kColumns;
  int master = -1;
  const auto started = Clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    std::exit(2);
  }
  if (child == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }

  kw::LocalScreen screen;
  char buffer[8192];
  bool seen = until == nullptr;
  const auto deadline = started + std::chrono::milliseconds(kReadLimitMs);
  while (Clock::now() < deadline) {
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    if (sample.first_byte_ms < 0) {
      sample.first_byte_ms =
          std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    if (until == nullptr) break;
    screen.Render(std::string_view(buffer, static_cast<size_t>(got)));
    if (screen.Picture().find(until) != std::string::npos) {
      seen = true;
      break;
    }
  }
  if (until != nullptr) kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  close(master);
  sample.peak_rss_kb = usage.ru_maxrss;
  if (!seen) sample.first_byte_ms = -1;
  return sample;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

struct Series {
  const char* name;
  std::vector<double> latencies;
  long peak_rss_kb = 0;
};

void Print(const Series& series) {
  std::printf("%-22s median %7.3f ms   p10 %7.3f   p90 %7.3f   min %7.3f   max %7.3f   peak RSS %6ld kB\n",
              series.name, Percentile(series.latencies, 0.5), Percentile(series.latencies, 0.1),
              Percentile(series.latencies, 0.9), Percentile(series.latencies, 0.0),
              Percentile(series.latencies, 1.0), series.peak_rss_kb);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(20, std::atoi(argv[1])) : 25;
  const char* const kUsageScreenEnd = "  Press any key to carry onward";
  setenv("LANG", "C.UTF-8", 1);

  // One untimed run of each, so both start from a warm page cache.
  RunOnce(BASELINE_BINARY, nullptr);
  RunOnce(KELWICK_BINARY, kUsageScreenEnd);

  Series baseline{"baseline (one byte)", {}};
  Series kelwick{"kelwick (usage screen)", {}};
  for (int run = 0; run < runs; ++run) {
    const Sample base = RunOnce(BASELINE_BINARY, nullptr);
    const Sample ours = RunOnce(KELWICK_BINARY, kUsageScreenEnd);
    if (base.first_byte_ms < 0 || ours.first_byte_ms < 0) {
      std::fprintf(stderr, "run %d: no output within %d ms\n", run + 1, kReadLimitMs);
      return 2;
    }
    baseline.latencies.push_back(base.first_byte_ms);
    kelwick.latencies.push_back(ours.first_byte_ms);
    baseline.peak_rss_kb = std::max(baseline.peak_rss_kb, base.peak_rss_kb);
    kelwick.peak_rss_kb = std::max(kelwick.peak_rss_kb, ours.peak_rss_kb);
  }

  std::printf("exec to first byte on a pseudo-terminal, %d runs each, alternating\n", runs);
  Print(baseline);
  Print(kelwick);
  const double gap = Percentile(kelwick.latencies, 0.5) - Percentile(baseline.latencies, 0.5);
  const bool latency_ok = gap <= kLatencyMarginMs;
  const bool memory_ok = kelwick.peak_rss_kb < kMemoryLimitKb;
  std::printf("median gap %+.3f ms (limit %.1f ms): %s\n", gap, kLatencyMarginMs,
              latency_ok ? "ok" : "TOO SLOW");
  std::printf("kelwick peak RSS %ld kB (limit %ld kB): %s\n", kelwick.peak_rss_kb, kMemoryLimitKb,
              memory_ok ? "ok" : "TOO BIG");
  kw::PrintFigure("startup.baseline_median_ms", Percentile(baseline.latencies, 0.5), 3, "ms");
  kw::PrintFigure("startup.kelwick_median_ms", Percentile(kelwick.latencies, 0.5), 3, "ms");
  kw::PrintFigure("startup.gap_median_ms", gap, 3, "ms");
  kw::PrintFigure("startup.baseline_peak_rss_kb", static_cast<double>(baseline.peak_rss_kb), 0, "kB");
  kw::PrintFigure("startup.peak_rss_kb", static_cast<double>(kelwick.peak_rss_kb), 0, "kB");
  return latency_ok && memory_ok ? 0 : 1;
}
