// visit_bench: CPU time of one whole scripted visit in-process with virtual
// time (entry, front yard, a walk through every place of the house, stats
// screen, the end with both questions answered Y), and what it sends to the
// caller: bytes, writes, key waits and pauses; then what the
// character-set probe and the UTF-8 conversion add to it.
//
// Real files in temporary host and module directories; between runs the day's
// database is removed, so every run is a first visit of the day.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// CPU time of sending `bytes` through a caller's connection `repeats` times
// in the given character set, in the pieces the door sends: each escape
// sequence, and each run of text between them, on its own.
double SendMilliseconds(const std::string& bytes, kw::CharacterSet set, int repeats) {
  std::vector<std::string_view> pieces;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\x1b', at + 1);
    if (end == std::string::npos) end = bytes.size();
    pieces.push_back(std::string_view(bytes).substr(at, end - at));
    at = end;
  }
  kw::VirtualClock clock;
  const double start = CpuMilliseconds();
  for (int i = 0; i < repeats; ++i) {
    kw::ScriptedConnection caller(clock);
    caller.SetCharacterSet(set);
    for (std::string_view piece : pieces) caller.Send(piece);
    caller.Flush();
  }
  return CpuMilliseconds() - start;
}

struct Series {
  const char* name;
  kw::VisitOptions options;
  std::vector<double> cpu_ms;
  kw::VisitResult last;
  double Median() const {
    std::vector<double> sorted = cpu_ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 51;
  // A player with a horse and 32,000 children meets nothing on the way out,
  // so the walk is the same whatever the draws.
  kw::VisitWorld world(std::vector<kw::PlayerSpec>{
      {.change = [](kw::HostPlayerRecord& p) {
         p.Horse = 1;
         p.Kids = 32000;
       }}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0);
  // The visit log on, as a board keeps it: every visit's figure holds its
  // line's append under the log's lock.
  std::ofstream(world.module_dir() + "KELWVLOG.TXT");
  // Version screen MORE; G, the door's MORE; in the foyer the coat rack
  // (left); the living room: a cushion and its MORE, the wall (left), the
  // kitchen with each of its dishes looked at and left, back out; the hall:
  // the attic (run, its MORE); Kelwick's room: the bed, a book, the closet
  // (trash and its MORE, or the fairies, the wish for big time help and its
  // MORE; the key left over is one the room ignores), each with its MORE;
  // back to the hall, the living room and the foyer, and G out of it; then H, Y, stats MORE, Y, MORE between the reports, goodbye
  // MORE. Every key leads the same way whatever the draws.
  kw::VisitOptions options;
  options.keys = std::string("\rG\r") + "LL" + "E" + "MO\r" + "LQ" + "W" + "CLELLLG" + "E" +
                 "WR\r" + "E" + "L\r" + "R\r" + "O3\r" + "G" + "G" + "G" + "G" +
                 "HY\rY\r\r";
  options.keep_pictures = std::getenv("VISIT_DUMP") != nullptr;  // VISIT_DUMP=1 shows the visit
  const int key_waits = static_cast<int>(options.keys.size());

  // The character set chosen with /E437 (no probe), and chosen by the probe
  // for a terminal that answers at once: code page 437, and UTF-8 (every
  // byte above ASCII converted). The runs take turns, so a change in the
  // machine's load weighs on all three alike.
  Series series[3] = {{"/E437, no probe", options, {}, {}},
                      {"probe answered, code page 437", options, {}, {}},
                      {"probe answered, UTF-8", options, {}, {}}};
  series[0].options.switches = {"/E437"};
  series[1].options.probe_answer_column = 4;
  series[2].options.probe_answer_column = 2;
  for (int run = 0; run < runs; ++run) {
    for (Series& one : series) {
      for (const char* name : {"KELWPLAY.DAT", "KELWBACK.DAT", "KELWTIME.DAT", "KELW-USE.TXT"})
        std::filesystem::remove(world.module_dir() + name);
      world.WriteHandOff(1, 0);  // each visit hands the unused minutes back
      // The timed part includes making the program's fakes, which a real
      // start does not have: the figure errs high.
      const double start = CpuMilliseconds();
      one.last = kw::RunVisit(world, one.options);
      one.cpu_ms.push_back(CpuMilliseconds() - start);
      if (one.last.exit_code != 0) {
        std::fprintf(stderr, "visit %d (%s) ended with exit code %d after %lld virtual ms\n", run,
                     one.name, one.last.exit_code, static_cast<long long>(one.last.virtual_ms));
        return 2;
      }
    }
  }
  const Series& plain = series[0];
  const Series& probed = series[1];
  const Series& utf8 = series[2];
  const double median = plain.Median();
  std::vector<double> cpu_ms = plain.cpu_ms;
  std::sort(cpu_ms.begin(), cpu_ms.end());
  const kw::VisitResult& last = plain.last;
  const int write_limit = 2 * (key_waits + last.pauses);
  std::printf("whole visit in-process, %d runs: CPU median %.3f ms, p10 %.3f, p90 %.3f, min %.3f, max %.3f\n",
              runs, median, cpu_ms[cpu_ms.size() / 10], cpu_ms[cpu_ms.size() * 9 / 10],
              cpu_ms.front(), cpu_ms.back());
  std::printf("to the caller: %zu bytes in %zu writes; %d key waits, %d pauses (virtual %.1f s)\n",
              last.sent_bytes, last.writes, key_waits, last.pauses,
              static_cast<double>(last.virtual_ms) / 1000.0);
  for (const Series& one : series)
    std::printf("  %-30s CPU median %.3f ms; %zu bytes in %zu writes, virtual %lld ms\n", one.name,
                one.Median(), one.last.sent_bytes, one.last.writes,
                static_cast<long long>(one.last.virtual_ms));
  // One round trip: the probe is one write more, and the reply takes no
  // waiting beyond it (virtual time as without the probe).
  const long extra_writes = static_cast<long>(probed.last.writes) - static_cast<long>(plain.last.writes);
  const bool probe_ok = extra_writes == 1 && utf8.last.writes == probed.last.writes &&
                        probed.last.virtual_ms == plain.last.virtual_ms &&
                        utf8.last.virtual_ms == plain.last.virtual_ms;
  // The conversion alone, apart from the noise of whole visits: the plain
  // visit's bytes sent in UTF-8 and in code page 437, many times over.
  std::string sent;
  for (const std::string& write : plain.last.caller_writes) sent += write;
  constexpr int kRepeats = 2000;
  const double per_visit_ms = (SendMilliseconds(sent, kw::CharacterSet::kUtf8, kRepeats) -
                               SendMilliseconds(sent, kw::CharacterSet::kCp437, kRepeats)) /
                              kRepeats;
  const double conversion = per_visit_ms / median * 100.0;
  const bool cpu_ok = median < 5.0;
  const bool writes_ok = static_cast<int>(last.writes) <= write_limit;
  const bool conversion_ok = conversion < 5.0;
  std::printf("CPU median %.3f ms (limit 5 ms): %s\n", median, cpu_ok ? "ok" : "TOO SLOW");
  std::printf("writes %zu (limit 2 x (waits + pauses) = %d): %s\n", last.writes, write_limit,
              writes_ok ? "ok" : "TOO MANY");
  std::printf("probe: %+ld write, %+lld virtual ms (limit one round trip: 1 write, 0 ms): %s\n",
              extra_writes, static_cast<long long>(probed.last.virtual_ms - plain.last.virtual_ms),
              probe_ok ? "ok" : "TOO SLOW");
  std::printf("UTF-8 conversion of the visit's output %.4f ms, %.2f%% of the visit's CPU (limit 5%%): %s\n",
              per_visit_ms, conversion, conversion_ok ? "ok" : "TOO SLOW");

  // The same figures for bench/run; the probe's cost is the larger of its two runs'.
  auto figure = [](const char* key, double value, int decimals, const char* unit) {
    std::printf("FIGURE\t%s\t%.*f\t%s\n", key, decimals, value, unit);
  };
  figure("visit.cpu_median_ms", median, 3, "ms");
  figure("visit.cpu_p90_ms", cpu_ms[cpu_ms.size() * 9 / 10], 3, "ms");
  figure("visit.probe_cp437_cpu_median_ms", probed.Median(), 3, "ms");
  figure("visit.probe_utf8_cpu_median_ms", utf8.Median(), 3, "ms");
  figure("visit.bytes", static_cast<double>(last.sent_bytes), 0, "bytes");
  figure("visit.writes", static_cast<double>(last.writes), 0, "writes");
  figure("visit.key_waits", key_waits, 0, "waits");
  figure("visit.pauses", last.pauses, 0, "pauses");
  figure("visit.writes_per_wait", static_cast<double>(last.writes) / (key_waits + last.pauses), 2,
         "writes");
  figure("visit.probe_extra_writes",
         static_cast<double>(std::max(probed.last.writes, utf8.last.writes)) -
             static_cast<double>(plain.last.writes),
         0, "writes");
  figure("visit.probe_extra_virtual_ms",
         static_cast<double>(std::max(probed.last.virtual_ms, utf8.last.virtual_ms) -
                             plain.last.virtual_ms),
         0, "ms");
  figure("visit.conversion_ms", per_visit_ms, 4, "ms");
  figure("visit.conversion_percent", conversion, 2, "%");
  return cpu_ok && writes_ok && probe_ok && conversion_ok ? 0 : 1;
}
