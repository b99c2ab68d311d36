// visit_bench: CPU time of one whole scripted visit in-process with virtual
// time (entry, front yard, stats screen, the end with both questions answered
// Y), and what it sends to the caller: bytes, writes, key waits and pauses.
//
// Real files in temporary host and module directories; between runs the day's
// database is removed, so every run is a first visit of the day.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

// The benchmark links the module's libraries only; the in-process harness
// (virtual clock, scripted caller) is compiled in here.
#include "tests/harness/harness.cpp"
#include "tests/harness/run_in_process.cpp"
#include "tests/visit/visit_world.h"

namespace {

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 51;
  kw::VisitWorld world(std::vector<kw::PlayerSpec>{{"Gareth", "Gareth Lund", {}}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0);
  // Version screen MORE, H, Y, stats MORE, Y, MORE between the reports,
  // goodbye MORE.
  kw::VisitOptions options;
  options.keys = "\rHY\rY\r\r";
  options.keep_pictures = std::getenv("VISIT_DUMP") != nullptr;  // VISIT_DUMP=1 shows the visit
  const int key_waits = static_cast<int>(options.keys.size());

  std::vector<double> cpu_ms;
  kw::VisitResult last;
  for (int run = 0; run < runs; ++run) {
    for (const char* name : {"KELWPLAY.DAT", "KELWBACK.DAT", "KELWTIME.DAT", "KELW-USE.TXT"})
      std::filesystem::remove(world.module_dir() + name);
    world.WriteHandOff(1, 0);  // each visit hands the unused minutes back
    // The timed part includes making the program's fakes and its temporary
    // directory, which a real start does not have: the figure errs high.
    const double start = CpuMilliseconds();
    last = kw::RunVisit(world, options);
    cpu_ms.push_back(CpuMilliseconds() - start);
    if (last.exit_code != 0) {
      std::fprintf(stderr, "visit %d ended with exit code %d after %lld virtual ms\n", run, last.exit_code, static_cast<long long>(last.virtual_ms));
      return 2;
    }
  }
  std::sort(cpu_ms.begin(), cpu_ms.end());
  const double median = cpu_ms[cpu_ms.size() / 2];
  const int write_limit = 2 * (key_waits + last.pauses);
  std::printf("whole visit in-process, %d runs: CPU median %.3f ms, p10 %.3f, p90 %.3f, min %.3f, max %.3f\n",
              runs, median, cpu_ms[cpu_ms.size() / 10], cpu_ms[cpu_ms.size() * 9 / 10],
              cpu_ms.front(), cpu_ms.back());
  std::printf("to the caller: %zu bytes in %zu writes; %d key waits, %d pauses (virtual %.1f s)\n",
              last.sent_bytes, last.writes, key_waits, last.pauses,
              static_cast<double>(last.virtual_ms) / 1000.0);
  const bool cpu_ok = median < 5.0;
  const bool writes_ok = static_cast<int>(last.writes) <= write_limit;
  std::printf("CPU median %.3f ms (limit 5 ms): %s\n", median, cpu_ok ? "ok" : "TOO SLOW");
  std::printf("writes %zu (limit 2 x (waits + pauses) = %d): %s\n", last.writes, write_limit,
              writes_ok ? "ok" : "TOO MANY");
  return cpu_ok && writes_ok ? 0 : 1;
}
