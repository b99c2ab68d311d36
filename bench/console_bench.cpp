// console_bench: what a sysop's console costs the node it watches.
//
//   console_bench [visits [kelwick-binary]]
//
// The real kelwick is started as a board starts it for a remote caller: the
// caller on a pair of pipes (standard input and output), no terminal, so the
// node offers its console socket. The benchmark plays the caller and, when
// asked to, a console that attaches with the keys and reads every frame; it
// blocks in poll on both.
//
// 1. Idle: the node waits at its first key prompt (the MORE under the version
//    screen), in rounds of 2 s with no console connected and 2 s with one
//    attached, 10 s each way; the node's on-processor time of each span
//    comes from /proc/<pid>/schedstat.
// 2. Visit: the scripted visit of visit_bench (a walk through every place of
//    the house, both end questions answered Y), played over the pipes: each
//    key is typed once the node has sent nothing for 50 ms (it waits for a
//    key), and its pauses are cut to 25 ms (KELWICK_TEST_PAUSE_MS), both
//    longer than the console's 20 ms between frames, so the console is sent
//    every screen the caller stops at, as at a person's pace. Visits with
//    and without a console take turns; the node's user plus system time is
//    its rusage from wait4.
// 3. A visit of 20 minutes at a person's pace, nearly all of it at key
//    prompts: the visit's figure plus 20 minutes of the idle one, each way.
//
// The kelwick binary defaults to the one in the same build tree.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "figure.h"
#include "platform/descriptor.h"
#include "platform/system.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

// The benchmark links the module's libraries only; the temporary directories
// and the test player of the harness are compiled in here.
#include "tests/harness/harness.cpp"
#include "tests/harness/run_in_process.cpp"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A key is typed once the node has been silent this long: it waits for one.
constexpr int kQuietMs = 50;
// The node's pauses are cut to this (longer than the console's frame interval).
constexpr int kPauseCapMs = 25;
constexpr double kIdleSeconds = 10.0;  // each way, in rounds
constexpr int kIdleRounds = 5;
// Longest a visit may take before it counts as stuck.
constexpr milliseconds kVisitLimit{60000};

// Time spent on a processor in nanoseconds, from /proc/<pid>/schedstat; -1
// when the kernel does not keep it.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu = -1;
  if (!(schedstat >> on_cpu)) return -1;
  return on_cpu;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A console: attaches with the keys, as `kelwick WATCH` does, and reads and
// decodes everything the node sends.
class Console {
 public:
  // Connects to the node's socket in `module_dir`; false when there is none
  // yet (or it refuses).
  bool Connect(const std::string& module_dir) {
    const std::vector<watch::FoundSocket> found = watch::FindSockets(module_dir, kw::HostTag());
    if (found.empty()) return false;
    std::string error;
    bool refused = false;
    std::optional<Descriptor> socket = watch::Connect(found[0].path, error, refused);
    if (!socket) return false;
    socket_ = std::move(*socket);
    const std::string attach = watch::Encode(watch::Attach{true});
    return ::send(socket_.get(), attach.data(), attach.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(attach.size());
  }
  // Says goodbye and hangs up.
  void Detach() {
    const std::string detach = watch::Encode(watch::Detach{});
    ::send(socket_.get(), detach.data(), detach.size(), MSG_NOSIGNAL);
    socket_.reset();
  }
  int Fd() const { return socket_.get(); }
  // Reads what is there (the socket is readable); false at its end.
  bool Read() {
    char buffer[16384];
    const ssize_t got = ::read(socket_.get(), buffer, sizeof buffer);
    if (got <= 0) {
      socket_.reset();
      return false;
    }
    bytes += static_cast<size_t>(got);
    reader_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
    while (std::optional<watch::Message> message = reader_.Next()) {
      if (std::holds_alternative<watch::ScreenFrame>(*message)) ++screens;
      if (std::holds_alternative<watch::ChangesFrame>(*message)) ++changes;
    }
    if (reader_.Failed()) socket_.reset();
    return socket_.get() >= 0;
  }

  size_t bytes = 0;
  int screens = 0;
  int changes = 0;

 private:
  Descriptor socket_;
  watch::MessageReader reader_;
};

// A kelwick node with its caller on pipes, run from the module directory
// (where the program finds its settings).
class Node {
 public:
  // `pause_cap_ms` < 0: the node's pauses as they are.
  Node(const VisitWorld& world, int pause_cap_ms) {
    const std::string program = world.module_dir() + "kelwick";
    int to_node[2], from_node[2];
    if (::pipe2(to_node, O_CLOEXEC) != 0 || ::pipe2(from_node, O_CLOEXEC) != 0) return;
    const std::string host = "/G" + world.host_dir();
    const std::string pause_cap = std::to_string(pause_cap_ms);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();  // no controlling terminal, as a board's node has none
      ::dup2(to_node[0], 0);
      ::dup2(from_node[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      if (::chdir(world.module_dir().c_str()) != 0) ::_exit(126);
      ::setenv("LANG", "C", 1);
      if (pause_cap_ms >= 0) ::setenv("KELWICK_TEST_PAUSE_MS", pause_cap.c_str(), 1);
      ::execl(program.c_str(), "kelwick", "/N1", host.c_str(), "/E437", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_node[0]);
    ::close(from_node[1]);
    keys_ = Descriptor(to_node[1]);
    output_ = Descriptor(from_node[0]);
  }
  ~Node() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Type(char key) {
    if (::write(keys_.get(), &key, 1) != 1) keys_.reset();
    last_output_ = SteadyClock::now();
  }

  // Reads the caller's side, and the console's when there is one, until the
  // caller has been sent nothing for `quiet_ms` (after at least one byte when
  // `after_output`), or until `until` passes when `quiet_ms` < 0. False when
  // the caller's side ended (the node is gone or going) or time ran out.
  bool Pump(Console* console, int quiet_ms, SteadyClock::time_point until,
            bool after_output = false) {
    for (;;) {
      const auto now = SteadyClock::now();
      if (now >= until) return quiet_ms < 0;
      auto wake = until;
      if (quiet_ms >= 0 && (!after_output || received_ > 0)) {
        wake = std::min(wake, last_output_ + milliseconds(quiet_ms));
        if (now >= wake) return true;
      }
      pollfd fds[2] = {{output_.get(), POLLIN, 0}, {console ? console->Fd() : -1, POLLIN, 0}};
      const auto left = std::chrono::duration_cast<milliseconds>(wake - now).count() + 1;
      if (::poll(fds, 2, static_cast<int>(left)) < 0) continue;
      if (console && fds[1].revents) console->Read();
      if (fds[0].revents) {
        char buffer[16384];
        const ssize_t got = ::read(output_.get(), buffer, sizeof buffer);
        if (got <= 0) return false;
        received_ += static_cast<size_t>(got);
        tail_.append(buffer, static_cast<size_t>(got));
        if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 2048);
        last_output_ = SteadyClock::now();
      }
    }
  }

  // Reads both sides to their ends and reaps the node: its exit status and
  // user plus system time in milliseconds; nullopt when it had to be killed.
  std::optional<double> Finish(Console* console, int& exit_code) {
    const auto deadline = SteadyClock::now() + kVisitLimit;
    Pump(console, -1, deadline);  // to the end of the caller's side
    while (console && console->Fd() >= 0 && SteadyClock::now() < deadline) {
      pollfd ready{console->Fd(), POLLIN, 0};
      if (::poll(&ready, 1, 1000) > 0) console->Read();
    }
    // The caller's side has ended, so the node is on its way out; one that
    // is not by the deadline is stuck.
    const bool killed = SteadyClock::now() >= deadline;
    if (killed) ::kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (killed) return std::nullopt;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
  }

  size_t received() const { return received_; }
  const std::string& tail() const { return tail_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  Descriptor keys_, output_;
  size_t received_ = 0;
  std::string tail_;
  SteadyClock::time_point last_output_ = SteadyClock::now();
};

// The visit_bench player: with a horse and 32,000 children nothing is met on
// the way out, so the walk is the same whatever the draws.
std::unique_ptr<VisitWorld> MakeWorld(const std::string& program) {
  auto world = std::make_unique<VisitWorld>(std::vector<PlayerSpec>{{.change = [](HostPlayerRecord& p) {
    p.Horse = 1;
    p.Kids = 32000;
  }}});
  world->WriteConfig(5);
  std::filesystem::copy_file(program, world->module_dir() + "kelwick");
  return world;
}

// Makes the next visit a first visit of the day, as visit_bench does.
void FreshDay(const VisitWorld& world) {
  for (const char* name : {"KELWPLAY.DAT", "KELWBACK.DAT", "KELWTIME.DAT", "KELW-USE.TXT"})
    std::filesystem::remove(world.module_dir() + name);
  world.WriteHandOff(1, 0);
}

// --- 1. Idle -----------------------------------------------------------------

struct IdleFigures {
  double alone_percent = 0;    // share of one core, no console
  double watched_percent = 0;  // with one attached
};

std::optional<IdleFigures> IdleCost(const std::string& program) {
  std::unique_ptr<VisitWorld> world = MakeWorld(program);
  FreshDay(*world);
  Node node(*world, -1);
  if (!node.Started()) return std::nullopt;
  // The visit reaches the MORE under its version screen.
  const auto ready_by = SteadyClock::now() + std::chrono::seconds(10);
  while (node.tail().find("MORE") == std::string::npos && SteadyClock::now() < ready_by)
    if (!node.Pump(nullptr, -1, SteadyClock::now() + milliseconds(100))) break;
  if (node.tail().find("MORE") == std::string::npos || !node.Pump(nullptr, 500, ready_by)) {
    std::printf("idle: the node never reached its first key prompt (%zu bytes: %s)\n", node.received(),
                VisibleText(node.tail()).c_str());
    return std::nullopt;
  }

  // On-processor time over `seconds` of waiting, reading the console's socket
  // when there is one; -1 when the node ended meanwhile.
  auto measure = [&](Console* console, double seconds) {
    const long long start_ns = CpuNanoseconds(node.pid());
    const auto start = SteadyClock::now();
    node.Pump(console, -1, start + std::chrono::duration_cast<SteadyClock::duration>(
                                       std::chrono::duration<double>(seconds)));
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const long long used_ns = CpuNanoseconds(node.pid()) - start_ns;
    const bool alive = start_ns >= 0 && ::waitpid(node.pid(), nullptr, WNOHANG) == 0;
    return std::make_pair(alive ? static_cast<double>(used_ns) / 1e6 : -1.0, wall);
  };

  // Turn about in rounds, so a change in the machine's load weighs on both
  // alike: no console (none connected: the last one has detached and gone),
  // then one attached. The greeting and the whole screen come as it
  // attaches, before its span begins.
  const double span = kIdleSeconds / kIdleRounds;
  double alone_ms = 0, alone_s = 0, watched_ms = 0, watched_s = 0;
  int frames = 0, screens = 0;
  size_t frame_bytes = 0;
  bool valid = true;
  for (int round = 0; round < kIdleRounds && valid; ++round) {
    const auto [alone_used, alone_wall] = measure(nullptr, span);
    Console console;
    if (!console.Connect(world->module_dir())) {
      std::printf("idle: no console socket to attach to\n");
      return std::nullopt;
    }
    node.Pump(&console, -1, SteadyClock::now() + milliseconds(500));
    const int changes_before = console.changes;
    const size_t bytes_before = console.bytes;
    const auto [watched_used, watched_wall] = measure(&console, span);
    frames += console.changes - changes_before;
    frame_bytes += console.bytes - bytes_before;
    screens += console.screens;
    console.Detach();
    node.Pump(nullptr, -1, SteadyClock::now() + milliseconds(200));
    valid = alone_used >= 0 && watched_used >= 0;
    alone_ms += alone_used;
    alone_s += alone_wall;
    watched_ms += watched_used;
    watched_s += watched_wall;
  }
  IdleFigures idle{100.0 * alone_ms / 1e3 / alone_s, 100.0 * watched_ms / 1e3 / watched_s};

  std::printf("idle at a key prompt with a remote caller, %d rounds of %.0f s each way:\n",
              kIdleRounds, span);
  std::printf("  no console            %.3f ms on a processor in %.1f s (%.4f%% of a core)\n",
              alone_ms, alone_s, idle.alone_percent);
  std::printf("  one console attached  %.3f ms on a processor in %.1f s (%.4f%% of a core); "
              "%d frames of changes, %zu bytes, to the console\n",
              watched_ms, watched_s, idle.watched_percent, frames, frame_bytes);
  if (!valid || screens < kIdleRounds) {
    std::printf("idle: the node ended or sent no screen (figures not valid)\n");
    return std::nullopt;
  }
  PrintFigure("console.idle_alone_cpu_percent", idle.alone_percent, 4, "%");
  PrintFigure("console.idle_watched_cpu_percent", idle.watched_percent, 4, "%");
  PrintFigure("console.idle_frames", frames, 0, "frames");
  return idle;
}

// --- 2. Visit ------------------------------------------------------------------

struct VisitRun {
  double cpu_ms = 0;
  size_t caller_bytes = 0;
  int console_frames = 0;  // whole screens and changes
  int console_screens = 0;
  size_t console_bytes = 0;
};

// One scripted visit; nullopt when it did not end as it should.
std::optional<VisitRun> Visit(const VisitWorld& world,
                              const std::string& keys, bool watched) {
  FreshDay(world);
  Node node(world, kPauseCapMs);
  if (!node.Started()) return std::nullopt;
  const auto deadline = SteadyClock::now() + kVisitLimit;
  std::optional<Console> console;
  // The first key prompt; the socket is there by then.
  if (!node.Pump(nullptr, kQuietMs, deadline, true)) return std::nullopt;
  if (watched) {
    console.emplace();
    if (!console->Connect(world.module_dir())) {
      std::printf("visit: no console socket to attach to\n");
      return std::nullopt;
    }
  }
  Console* reading = console ? &*console : nullptr;
  for (char key : keys) {
    node.Type(key);
    if (!node.Pump(reading, kQuietMs, deadline)) break;
  }
  int exit_code = -1;
  std::optional<double> cpu = node.Finish(reading, exit_code);
  if (!cpu || exit_code != 0) {
    std::printf("visit (%s) ended with exit code %d; last seen: %s\n",
                watched ? "watched" : "alone", exit_code,
                VisibleText(node.tail()).substr(0, 300).c_str());
    return std::nullopt;
  }
  VisitRun run;
  run.cpu_ms = *cpu;
  run.caller_bytes = node.received();
  if (console) {
    run.console_frames = console->screens + console->changes;
    run.console_screens = console->screens;
    run.console_bytes = console->bytes;
  }
  return run;
}

struct VisitFigures {
  double alone_ms = 0;    // CPU median, no console
  double watched_ms = 0;  // with one attached
};

std::optional<VisitFigures> VisitCost(const std::string& program, int runs) {
  std::unique_ptr<VisitWorld> world = MakeWorld(program);
  // The keys of visit_bench's walk, which says what each one does.
  const std::string keys = std::string("\rG\r") + "LL" + "E" + "MO\r" + "LQ" + "W" + "CLELLLG" + "E" +
                           "WR\r" + "E" + "L\r" + "R\r" + "O3\r" + "G" + "G" + "G" + "G" + "HY\rY\r\r";
  std::vector<double> alone_ms, watched_ms;
  VisitRun last_alone, last_watched;
  // Turn about, so a change in the machine's load weighs on both alike.
  for (int run = 0; run < runs; ++run) {
    for (bool watched : {false, true}) {
      std::optional<VisitRun> visit = Visit(*world, keys, watched);
      if (!visit) return std::nullopt;
      (watched ? watched_ms : alone_ms).push_back(visit->cpu_ms);
      (watched ? last_watched : last_alone) = *visit;
    }
  }
  const double alone = Median(alone_ms), watched = Median(watched_ms);
  const double ratio = watched / alone;
  std::printf("whole visit as a process, caller on pipes, %d runs each, turn about:\n", runs);
  std::printf("  no console            CPU median %.3f ms (min %.3f, max %.3f); %zu bytes to the caller\n",
              alone, *std::min_element(alone_ms.begin(), alone_ms.end()),
              *std::max_element(alone_ms.begin(), alone_ms.end()), last_alone.caller_bytes);
  std::printf("  one console attached  CPU median %.3f ms (min %.3f, max %.3f); %zu bytes to the caller, "
              "%d frames (%d whole screens), %zu bytes to the console\n",
              watched, *std::min_element(watched_ms.begin(), watched_ms.end()),
              *std::max_element(watched_ms.begin(), watched_ms.end()), last_watched.caller_bytes,
              last_watched.console_frames, last_watched.console_screens, last_watched.console_bytes);
  PrintFigure("console.visit_alone_cpu_ms", alone, 3, "ms");
  PrintFigure("console.visit_watched_cpu_ms", watched, 3, "ms");
  PrintFigure("console.visit_ratio", ratio, 3, "x");
  PrintFigure("console.visit_frames", last_watched.console_frames, 0, "frames");
  PrintFigure("console.visit_console_bytes", static_cast<double>(last_watched.console_bytes), 0, "bytes");
  return VisitFigures{alone, watched};
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  ::signal(SIGPIPE, SIG_IGN);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const fs::path build = fs::path(kw::ExecutablePath(argv[0])).parent_path().parent_path();
  const std::string kelwick = argc > 2 ? argv[2] : (build / "program" / "kelwick").string();
  const std::optional<kw::IdleFigures> idle = kw::IdleCost(kelwick);
  const std::optional<kw::VisitFigures> visit = kw::VisitCost(kelwick, runs);
  bool ok = idle && visit;
  if (idle) {
    const bool idle_ok = idle->watched_percent < 0.1;
    std::printf("idle with a console %.4f%% of a core (limit 0.1%%): %s\n", idle->watched_percent,
                idle_ok ? "ok" : "TOO SLOW");
    ok = ok && idle_ok;
  }
  if (visit) {
    const double ratio = visit->watched_ms / visit->alone_ms;
    std::printf("visit with a console %.3f x its CPU without (limit 1.5): %s\n", ratio,
                ratio < 1.5 ? "ok" : "TOO SLOW");
    ok = ok && ratio < 1.5;
  }
  if (idle && visit) {
    // A caller at a person's pace spends the visit's minutes at key prompts:
    // the visit's CPU plus that many minutes idle, each way.
    constexpr double kPacedSeconds = 20 * 60;
    const double alone = visit->alone_ms + kPacedSeconds * idle->alone_percent * 10.0;
    const double watched = visit->watched_ms + kPacedSeconds * idle->watched_percent * 10.0;
    std::printf("a visit at a caller's pace, 20 minutes (the visit plus 20 minutes idle): "
                "%.1f ms CPU without a console, %.1f ms with one, %.3f x\n",
                alone, watched, watched / alone);
    kw::PrintFigure("console.paced_visit_ratio", watched / alone, 3, "x");
  }
  return ok ? 0 : 1;
}
