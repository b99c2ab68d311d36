// key_bench: what a key wait costs.
//
//   key_bench [kelwick-binary [demo_world-binary]]
//
// 1. Round trip: a door on real time and a pipe connection reads menu keys
//    with GetKeyFrom and echoes each as EchoChoice does (without its pause);
//    the time from a key byte written into the connection to its echo coming
//    out of it is measured for 2000 keys.
// 2. Idle cost: a real kelwick visit in local mode on a pseudo-terminal waits
//    at its first key prompt for 10 seconds; its user plus system time from
//    /proc is set beside that of `sleep 10` over the same 10 seconds, and the
//    status line redraws seen on the terminal are counted.
// The binaries default to the ones next to this program in the build tree.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "door/door.h"
#include "figure.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/local_terminal.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/system.h"
#include "tests/harness/process_times.h"

namespace kw {
namespace {

using SteadyClock = std::chrono::steady_clock;

double Microseconds(SteadyClock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// --- 1. Round trip --------------------------------------------------------

void RoundTrip() {
  int to_door[2], from_door[2];
  if (pipe(to_door) != 0 || pipe(from_door) != 0) {
    std::perror("pipe");
    return;
  }
  SystemClock clock;
  StandardRandom random;
  std::unique_ptr<LocalTerminal> terminal = MakeSystemTerminal(false);
  Services services;
  services.clock = &clock;
  services.random = &random;
  services.terminal = terminal.get();
  services.current_dir = "./";
  services.open_connection = [&](const CallerLine&) {
    return std::make_unique<Connection>(TransportOn(to_door[0], from_door[1]), LineProtocol::kRaw);
  };
  LocalScreen screen;
  Door door(services, screen);
  DoorInfo& info = door.info();
  CalendarTime now = clock.Now();
  info.StartTime = {now.hour, now.minute, now.second};
  info.StartMinutes = 60;
  info.MinMinutes = 1;
  info.InactivityLimit = 4;
  info.StatusFore = 15;
  info.StatusBack = 1;
  info.CallerName = "Bench Caller";
  door.OpenConnection();
  Console console(door);
  console.SetBacktickCodesOn(true);

  constexpr int kKeys = 2000;
  std::thread menu([&] {
    for (int i = 0; i < kKeys; ++i) {
      char key = console.GetKeyFrom("ABCDQ");
      console.WriteColorLine(std::string("  `$") + key);
      door.FlushOutput();
    }
  });

  std::vector<double> samples;
  samples.reserve(kKeys);
  const char keys[] = "abcdq";
  char buffer[256];
  for (int i = 0; i < kKeys; ++i) {
    const auto start = SteadyClock::now();
    if (write(to_door[1], &keys[i % 5], 1) != 1) break;
    std::string echo;
    while (echo.find("\r\n") == std::string::npos) {
      ssize_t got = read(from_door[0], buffer, sizeof buffer);
      if (got <= 0) break;
      echo.append(buffer, static_cast<size_t>(got));
    }
    samples.push_back(Microseconds(SteadyClock::now() - start));
  }
  menu.join();
  std::sort(samples.begin(), samples.end());
  auto at = [&](double fraction) {
    return samples[static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1))];
  };
  std::printf("key to echo, %zu keys: median %.1f us, 90%% %.1f us, 99%% %.1f us, max %.1f us\n",
              samples.size(), at(0.5), at(0.9), at(0.99), samples.back());
  PrintFigure("key.echo_median_us", at(0.5), 1, "us");
  PrintFigure("key.echo_p90_us", at(0.9), 1, "us");
  PrintFigure("key.echo_p99_us", at(0.99), 1, "us");
  PrintFigure("key.echo_max_us", samples.back(), 1, "us");
}

// --- 2. Idle cost ---------------------------------------------------------

// Time spent on a processor in nanoseconds, from /proc/<pid>/schedstat
// (finer than the clock ticks of stat); -1 when the kernel does not keep it.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu = -1;
  if (!(schedstat >> on_cpu)) return -1;
  return on_cpu;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Reads what the program draws for `seconds`; returns how many reads came.
int Drain(int master, double seconds, std::string* drawn = nullptr) {
  const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
  int reads = 0;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    if (left.count() <= 0) return reads;
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) > 0) {
      ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return reads;
      if (drawn) drawn->append(buffer, static_cast<size_t>(got));
      ++reads;
    }
  }
}

void IdleCost(const std::string& kelwick, const std::string& demo_world) {
  namespace fs = std::filesystem;
  std::string base = (fs::temp_directory_path() / "kelwick-key-bench-XXXXXX").string();
  if (!mkdtemp(base.data())) return;
  const std::string host = base + "/host/", module = base + "/module/";
  fs::create_directories(host);
  fs::create_directories(module);
  if (!Run("'" + demo_world + "' '" + host + "' '" + module + "' > /dev/null") ||
      !Run("cp '" + kelwick + "' '" + module + "kelwick'")) {
    std::printf("idle cost: could not prepare the demo world\n");
    return;
  }

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t visit = forkpty(&master, nullptr, nullptr, &size);
  if (visit == 0) {
    if (chdir(module.c_str()) != 0) _exit(127);
    setenv("LANG", "C", 1);
    const std::string program = module + "kelwick", host_switch = "/G" + host;
    execl(program.c_str(), program.c_str(), "/N1", host_switch.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_t sleeper = fork();
  if (sleeper == 0) {
    execlp("sleep", "sleep", "13", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string drawn;
  Drain(master, 3.0, &drawn);  // the visit reaches its first key prompt
  // The last words drawn before the wait, to show where it stands.
  std::string tail;
  for (char c : drawn.substr(drawn.size() > 400 ? drawn.size() - 400 : 0))
    if (c >= ' ' && c < 127) tail += c;
  std::printf("waiting at: ...%s\n", tail.substr(tail.size() > 120 ? tail.size() - 120 : 0).c_str());
  long visit_start = CpuTicks(visit), sleep_start = CpuTicks(sleeper);
  long long visit_ns = CpuNanoseconds(visit), sleep_ns = CpuNanoseconds(sleeper);
  const auto start = SteadyClock::now();
  int redraws = Drain(master, 10.0);
  double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
  long visit_ticks = CpuTicks(visit) - visit_start, sleep_ticks = CpuTicks(sleeper) - sleep_start;
  visit_ns = CpuNanoseconds(visit) - visit_ns;
  sleep_ns = CpuNanoseconds(sleeper) - sleep_ns;
  bool visit_alive = visit_start >= 0 && CpuTicks(visit) >= 0 && waitpid(visit, nullptr, WNOHANG) == 0;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("idle at a key prompt, %.1f s: kelwick %.3f s CPU (%.2f%% of a core), "
              "sleep %.3f s CPU (%.2f%%); %d terminal updates; kelwick %s\n",
              wall, visit_ticks / tick, 100.0 * visit_ticks / tick / wall, sleep_ticks / tick,
              100.0 * sleep_ticks / tick / wall, redraws,
              visit_alive ? "still waiting" : "had ended (figure not valid)");
  std::printf("  on-processor time from schedstat: kelwick %.3f ms (%.4f%%), sleep %.3f ms (%.4f%%)\n",
              visit_ns / 1e6, 100.0 * visit_ns / 1e9 / wall, sleep_ns / 1e6,
              100.0 * sleep_ns / 1e9 / wall);
  // A visit that ended, or a kernel without schedstat, gives no idle figure.
  if (visit_alive && CpuNanoseconds(visit) >= 0) {
    PrintFigure("key.idle_cpu_percent", 100.0 * visit_ns / 1e9 / wall, 4, "%");
    PrintFigure("key.idle_updates", redraws, 0, "updates");
  }
  kill(visit, SIGTERM);
  kill(sleeper, SIGTERM);
  waitpid(visit, nullptr, 0);
  waitpid(sleeper, nullptr, 0);
  close(master);
  fs::remove_all(base);
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path build = fs::path(kw::ExecutablePath(argv[0])).parent_path().parent_path();
  const std::string kelwick = argc > 1 ? argv[1] : (build / "program" / "kelwick").string();
  const std::string demo_world = argc > 2 ? argv[2] : (build / "tools" / "demo_world").string();
  kw::RoundTrip();
  kw::IdleCost(kelwick, demo_world);
  return 0;
}
