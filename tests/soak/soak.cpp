// soak: many nodes of the real kelwick on one host directory, visit
// after visit with random keys, while faults are injected; then the checker
// judges what the run left (see checker.h).
//
//   soak [--short | --medium | --long] [--binary PATH] [--nodes N]
//        [--visits N] [--seed N] [--pause-ms N] [--kills-in-hold N]
//        [--stops N] [--deletes N] [--trace-dir DIR] [--keep]
//
// The host and module directories are made under TMPDIR (default /tmp), and
// the trace in the module directory unless --trace-dir names another (a
// file system of its own, such as a tmpfs, keeps the trace's gigabytes of
// writes from slowing the flushes of the files under test).
// --short (the default) is the test run: 8 nodes, 2,000 visits; --medium 16
// nodes and 10,000 visits; --long 32 nodes and 100,000 visits. The options
// after a size change it. The binary is the build's kelwick unless --binary
// names another.
//
// Each node runs one visit per process, its caller on a pair of pipes; when a
// visit ends the node starts the next one for a random player not on another
// node. The lock trace (KELWICK_TRACE) goes to one file all nodes append to;
// the driver reads it as it grows to find nodes inside a lock hold. Exit code
// 0 when every invariant held, 1 when any failed, 2 when the run could not be
// set up.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/temporary_files.h"
#include "tests/harness/child_process.h"
#include "tests/harness/host_fixture.h"
#include "tests/soak/checker.h"

extern char** environ;

namespace kw::soak {
namespace {

constexpr int64_t kStopNs = 5000 * kNsPerMs;
// A visit still running after this long is hung up on; after the second
// limit it is killed and counted as hung.
constexpr int64_t kHangUpAfterNs = 20000 * kNsPerMs;
constexpr int64_t kHungAfterNs = 40000 * kNsPerMs;

int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

struct Options {
  std::string binary = KELWICK_BINARY;
  int nodes = 8;
  int visits = 2000;
  uint64_t seed = 1;
  int pause_ms = 1;
  int kills_in_hold = 4;
  int stops = 2;
  int deletes = 3;  // of each of KELWPLAY.DAT and LOGNOW.TXT
  std::string trace_dir;  // empty: the module directory
  bool keep = false;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    auto number = [&]() -> long long {
      if (i + 1 >= argc) throw std::runtime_error(word + " needs a number");
      return std::stoll(argv[++i]);
    };
    auto size = [&](int nodes, int visits, int kills, int stops, int deletes) {
      options.nodes = nodes;
      options.visits = visits;
      options.kills_in_hold = kills;
      options.stops = stops;
      options.deletes = deletes;
    };
    if (word == "--short") size(8, 2000, 4, 2, 3);
    else if (word == "--medium") size(16, 10000, 8, 4, 6);
    else if (word == "--long") size(32, 100000, 20, 10, 20);
    else if (word == "--binary" && i + 1 < argc) options.binary = argv[++i];
    else if (word == "--nodes") options.nodes = static_cast<int>(number());
    else if (word == "--visits") options.visits = static_cast<int>(number());
    else if (word == "--seed") options.seed = static_cast<uint64_t>(number());
    else if (word == "--pause-ms") options.pause_ms = static_cast<int>(number());
    else if (word == "--kills-in-hold") options.kills_in_hold = static_cast<int>(number());
    else if (word == "--stops") options.stops = static_cast<int>(number());
    else if (word == "--deletes") options.deletes = static_cast<int>(number());
    else if (word == "--trace-dir" && i + 1 < argc) options.trace_dir = argv[++i];
    else if (word == "--keep") options.keep = true;
    else throw std::runtime_error("unknown option " + word);
  }
  if (options.nodes < 1 || options.visits < options.nodes) throw std::runtime_error("too few visits");
  return options;
}

// A fault a visit carries from its start.
enum class Plan { kNone, kKill, kKillInHold, kStopInHold, kHangUp, kTerminate, kHangUpSignal, kFileSize };

struct Node {
  int number = 0;
  pid_t pid = -1;
  int input = -1, output = -1, errors = -1;
  size_t visit = 0;  // index into the run's visits
  Plan plan = Plan::kNone;
  int64_t fault_at_ns = 0;  // kKill, kHangUp, kTerminate, kHangUpSignal
  int64_t next_key_ns = 0;
  std::string visible;  // the screen's recent text, escapes removed
  bool in_escape = false;
  std::string raw_tail;  // for the probe, which may arrive split
  bool stopped_in_hold = false;
  int64_t cont_at_ns = 0;
  size_t stop_fault = 0;
  bool output_done = false, errors_done = false;
  bool exited = false;  // its wait status is known
  bool reaped = false;
  bool saw_output = false;
  bool hung_up = false;
  int wait_status = 0;
  int follow_player = -1;  // the player whose visit was killed here
};

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options), rng_(options.seed), host_(options.seed) {}

  int Run() {
    SetUp();
    for (int n = 1; n <= options_.nodes; ++n) {
      nodes_.emplace_back();
      nodes_.back().number = n;
    }
    for (Node& node : nodes_) StartVisit(node);
    while (!AllDone()) Step();
    return Finish();
  }

 private:
  // --- the world ---

  void SetUp() {
    host_dir_ = host_.dir();
    // Both directories under TMPDIR (as the host fixture's).
    std::string pattern = (std::filesystem::temp_directory_path() / "kelwick-soak-module-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    module_dir_ = pattern + "/";
    std::vector<HostPlayerRecord> players;
    for (int i = 0; i < kPlayers; ++i) {
      char real[40], name[20];
      std::snprintf(real, sizeof real, "Soak Caller %03d", i);
      std::snprintf(name, sizeof name, "Soaker%03d", i);
      players.push_back(host_.NewPlayer(name, real));
      real_names_.push_back(real);
    }
    host_.WritePlayers(players);
    host_.WriteLines("LOGNOW.TXT", {"`2  The Daily Happenings....", "  `%", "  The soak begins."});
    WriteFileAtomic(module_dir_ + "KELWICK4.DAT",
                    host_dir_ + "\r\n" + module_dir_ + "\r\nSoak Sysop\r\nSoak Knight\r\nThe Soak Board\r\n5\r\n");
    // The visit log on: its lock is one more the nodes share.
    WriteFileAtomic(module_dir_ + "KELWVLOG.TXT", "");
    std::filesystem::copy_file(options_.binary, module_dir_ + "kelwick");
    std::filesystem::permissions(module_dir_ + "kelwick", std::filesystem::perms::owner_all);
    trace_path_ = module_dir_ + "trace.log";
    if (!options_.trace_dir.empty()) {
      std::string name = (std::filesystem::path(options_.trace_dir) / "kelwick-soak-trace-XXXXXX").string();
      int made = ::mkstemp(name.data());
      if (made < 0) throw std::runtime_error("trace file in " + options_.trace_dir);
      ::close(made);
      trace_path_ = name;
    }
    trace_fd_ = ::open(trace_path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    trace_append_fd_ = ::open(trace_path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    inotify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (trace_fd_ < 0 || trace_append_fd_ < 0 || inotify_fd_ < 0 ||
        ::inotify_add_watch(inotify_fd_, trace_path_.c_str(), IN_MODIFY) < 0)
      throw std::runtime_error("trace file");

    files_.player_file = host_dir_ + "PLAYER.DAT";
    files_.news = host_dir_ + "LOGNOW.TXT";
    files_.database = module_dir_ + "KELWPLAY.DAT";
    files_.backup = module_dir_ + "KELWBACK.DAT";
    for (const std::string& file : SharedFiles()) files_.start[file] = ReadWholeFile(file);

    environment_ = {"KELWICK_TRACE=" + trace_path_, "KELWICK_TEST_PAUSE_MS=" + std::to_string(options_.pause_ms)};
    for (char** variable = environ; *variable; ++variable) {
      std::string text = *variable;
      if (text.rfind("KELWICK_", 0) != 0) environment_.push_back(text);
    }

    // Faults that need a lock hold are spread over the run, the deletions
    // too; the last tenth of the visits runs without faults, so every lock a
    // killed node left is taken over while visits still come.
    fault_window_ = options_.visits - options_.visits / 10;
    auto spread = [&](int count) {
      std::set<int> at;
      for (int i = 1; i <= count; ++i) at.insert(fault_window_ * i / (count + 1));
      return at;
    };
    kills_left_ = options_.kills_in_hold;
    stops_left_ = options_.stops;
    next_kill_at_ = fault_window_ / (options_.kills_in_hold + 1);
    next_stop_at_ = fault_window_ / (options_.stops + 1) + 3;
    for (int at : spread(options_.deletes)) delete_at_.push_back({at, files_.database});
    for (int at : spread(options_.deletes)) delete_at_.push_back({at + 7, files_.news});
    std::sort(delete_at_.begin(), delete_at_.end());
  }

  std::vector<std::string> SharedFiles() const {
    return {files_.player_file, files_.database, files_.backup, files_.news, module_dir_ + "KELWTIME.DAT"};
  }

  // --- visits ---

  int PickPlayer(Node& node) {
    if (node.follow_player >= 0) {
      int player = node.follow_player;
      node.follow_player = -1;
      return player;
    }
    std::set<int> busy;
    for (const Node& other : nodes_)
      if (other.pid > 0 && !other.reaped) busy.insert(run_.visits[other.visit].player);
    for (;;) {
      int player = std::uniform_int_distribution<int>(0, kPlayers - 1)(rng_);
      if (!busy.count(player)) return player;
    }
  }

  Plan PickPlan(bool follows_kill) {
    int started = static_cast<int>(run_.visits.size());
    if (follows_kill || started >= fault_window_) return Plan::kNone;
    // One node at a time waits to be caught inside a hold.
    if (kills_left_ > 0 && !kill_armed_ && started >= next_kill_at_) {
      kill_armed_ = true;
      return Plan::kKillInHold;
    }
    if (stops_left_ > 0 && !stop_armed_ && started >= next_stop_at_) {
      stop_armed_ = true;
      return Plan::kStopInHold;
    }
    int roll = std::uniform_int_distribution<int>(0, 999)(rng_);
    if (roll < 25) return Plan::kKill;
    if (roll < 50) return Plan::kHangUp;
    if (roll < 62) return Plan::kTerminate;
    if (roll < 74) return Plan::kHangUpSignal;
    if (roll < 84) return Plan::kFileSize;
    return Plan::kNone;
  }

  void StartVisit(Node& node) {
    bool follows_kill = node.follow_player >= 0;
    int player = PickPlayer(node);
    HandOffSpec hand_off;
    hand_off.record = std::to_string(player);
    hand_off.user_name = real_names_[static_cast<size_t>(player)];
    hand_off.first_name = "Soak";
    hand_off.last_name = "Caller";
    hand_off.minutes = "30";
    hand_off.port = "1";
    host_.WriteHandOff(node.number, hand_off);

    node.plan = PickPlan(follows_kill);
    const bool file_size = node.plan == Plan::kFileSize;
    const int64_t start_ns = NowNs();
    ChildLaunch launch{module_dir_ + "kelwick",
                       {"/N" + std::to_string(node.number), "/G" + host_dir_},
                       module_dir_,
                       environment_};
    launch.in_child = [file_size] {
      ::signal(SIGPIPE, SIG_DFL);
      // A full disk: every write of a regular file fails (the trace's too,
      // so this node's holds are not in it, and it changes nothing).
      if (file_size) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
      }
    };
    const ChildProcess child = StartChild(launch);
    const pid_t pid = child.pid;
    node.pid = pid;
    node.input = child.input;
    node.output = child.output;
    node.errors = child.errors;
    for (int fd : {node.input, node.output, node.errors}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    node.visible.clear();
    node.raw_tail.clear();
    node.in_escape = false;
    node.output_done = node.errors_done = node.exited = node.reaped = node.hung_up = false;
    node.saw_output = false;
    node.stopped_in_hold = false;
    node.next_key_ns = start_ns + Milliseconds(5, 30);
    node.fault_at_ns = start_ns + Milliseconds(1, 400);
    node.visit = run_.visits.size();
    Visit visit;
    visit.pid = pid;
    visit.node = node.number;
    visit.player = player;
    visit.start_ns = start_ns;
    visit.follows_kill = follows_kill;
    run_.visits.push_back(visit);
    if (file_size) Record(FaultKind::kFileSize, pid);
    if (node.plan == Plan::kKillInHold || node.plan == Plan::kStopInHold) armed_.insert(pid);
  }

  int64_t Milliseconds(int low, int high) {
    return std::uniform_int_distribution<int64_t>(low, high)(rng_) * kNsPerMs;
  }

  size_t Record(FaultKind kind, pid_t pid) {
    run_.faults.push_back({kind, pid, NowNs(), 0});
    return run_.faults.size() - 1;
  }

  bool AllDone() const {
    if (static_cast<int>(run_.visits.size()) < options_.visits) return false;
    for (const Node& node : nodes_)
      if (!node.reaped) return false;
    return true;
  }

  // --- the loop ---

  void Step() {
    std::vector<pollfd> fds;
    std::vector<std::pair<Node*, bool>> owners;  // node, errors (else output)
    for (Node& node : nodes_) {
      if (node.reaped) continue;
      if (!node.output_done) {
        fds.push_back({node.output, POLLIN, 0});
        owners.push_back({&node, false});
      }
      if (!node.errors_done) {
        fds.push_back({node.errors, POLLIN, 0});
        owners.push_back({&node, true});
      }
    }
    fds.push_back({inotify_fd_, POLLIN, 0});
    ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(1, (NextDeadline() - NowNs()) / kNsPerMs)));
    for (size_t i = 0; i + 1 < fds.size(); ++i)
      if (fds[i].revents) Drain(*owners[i].first, owners[i].second);
    if (fds.back().revents) {
      char events[4096];
      while (::read(inotify_fd_, events, sizeof events) > 0) {
      }
    }
    ReadTrace();
    const int64_t now = NowNs();
    for (Node& node : nodes_) {
      if (node.reaped) continue;
      Act(node, now);
      Reap(node);
    }
    DeleteWhenDue();
  }

  int64_t NextDeadline() const {
    int64_t next = NowNs() + 50 * kNsPerMs;
    for (const Node& node : nodes_) {
      if (node.reaped) continue;
      if (!node.hung_up && !node.stopped_in_hold) next = std::min(next, node.next_key_ns);
      if (node.stopped_in_hold) next = std::min(next, node.cont_at_ns);
      if (node.plan != Plan::kNone && node.plan != Plan::kKillInHold && node.plan != Plan::kStopInHold)
        next = std::min(next, node.fault_at_ns);
    }
    return next;
  }

  void Drain(Node& node, bool errors) {
    char buffer[8192];
    int fd = errors ? node.errors : node.output;
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) {
        (errors ? node.errors_done : node.output_done) = true;
        ::close(fd);
        return;
      }
      Visit& visit = run_.visits[node.visit];
      if (errors) {
        if (visit.errors.size() < 65536) visit.errors.append(buffer, static_cast<size_t>(n));
        continue;
      }
      Screen(node, std::string_view(buffer, static_cast<size_t>(n)));
    }
  }

  // The caller's terminal: answers the character-set probe as a code page
  // 437 terminal, keeps the recent visible text.
  void Screen(Node& node, std::string_view bytes) {
    node.saw_output = true;
    node.raw_tail.append(bytes);
    for (size_t at; (at = node.raw_tail.find("\x1b[6n")) != std::string::npos;) {
      node.raw_tail.erase(0, at + 4);
      Type(node, "\x1b[1;4R");
    }
    if (node.raw_tail.size() > 8) node.raw_tail.erase(0, node.raw_tail.size() - 8);
    const size_t searched_from = node.visible.size() > 40 ? node.visible.size() - 40 : 0;
    for (char c : bytes) {
      if (node.in_escape) {
        if (c >= 0x40 && c <= 0x7E && c != '[') node.in_escape = false;
        continue;
      }
      if (c == '\x1b') node.in_escape = true;
      else if (c == '\r' || c == '\n') node.visible += ' ';
      else if (static_cast<unsigned char>(c) >= ' ') node.visible += c;
    }
    Visit& visit = run_.visits[node.visit];
    if (!visit.entry_on_screen)
      for (const char* marker : {"officially released on", "enough visits to"})
        if (node.visible.find(marker, searched_from) != std::string::npos) visit.entry_on_screen = true;
    if (node.visible.size() > 4096) node.visible.erase(0, node.visible.size() - 2048);
  }

  void Type(Node& node, std::string_view keys) {
    if (node.input < 0) return;
    // A full pipe drops the keys: a caller typing ahead of a busy door.
    [[maybe_unused]] ssize_t ignored = ::write(node.input, keys.data(), keys.size());
  }

  void HangUp(Node& node) {
    if (node.input >= 0) ::close(node.input);
    node.input = -1;
    node.hung_up = true;
  }

  // Mostly a key the screen offers: Enter at a MORE, one of the letters of
  // the last "[A,B,C]" list, Y or N at a question; now and then junk.
  std::string ChooseKeys(const Node& node) {
    int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (roll < 8) {
      static const char* const kJunk[] = {"\x1b[A", "\x1b[B", "\x1b[15~", "\x1b", "\x7f", "\t", "~", "\xfe", "0", "z"};
      return kJunk[std::uniform_int_distribution<size_t>(0, std::size(kJunk) - 1)(rng_)];
    }
    const std::string& text = node.visible;
    const size_t tail = text.size() > 160 ? text.size() - 160 : 0;
    if (text.find("MORE", text.size() > 40 ? text.size() - 40 : 0) != std::string::npos) return "\r";
    size_t open = text.rfind('[');
    if (open != std::string::npos && open >= tail) {
      size_t close = text.find(']', open);
      if (close != std::string::npos) {
        std::string choices;
        for (size_t i = open + 1; i < close; ++i)
          if (text[i] != ',' && text[i] != ' ') choices += text[i];
        if (!choices.empty() && close - open < 40)
          return std::string(1, choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng_)]);
      }
    }
    static const char kAnyKey[] = "YNHQLK123\r ";
    return std::string(1, kAnyKey[std::uniform_int_distribution<size_t>(0, sizeof kAnyKey - 2)(rng_)]);
  }

  void Act(Node& node, int64_t now) {
    Visit& visit = run_.visits[node.visit];
    if (node.stopped_in_hold) {
      if (now < node.cont_at_ns) return;
      ::kill(node.pid, SIGCONT);
      run_.faults[node.stop_fault].end_ns = NowNs();
      node.stopped_in_hold = false;
      stop_running_ = false;
    }
    // The board's signals come once the door runs (its handlers are in
    // place before its first byte); a kill comes at any moment.
    bool due = now >= node.fault_at_ns && (node.plan == Plan::kKill || node.saw_output);
    if (node.plan != Plan::kNone && node.plan != Plan::kKillInHold && node.plan != Plan::kStopInHold && due) {
      switch (node.plan) {
        case Plan::kKill:
          Record(FaultKind::kKill, node.pid);
          ::kill(node.pid, SIGKILL);
          node.follow_player = visit.player;
          break;
        case Plan::kHangUp:
          Record(FaultKind::kHangUp, node.pid);
          HangUp(node);
          break;
        case Plan::kTerminate:
          Record(FaultKind::kTerminate, node.pid);
          ::kill(node.pid, SIGTERM);
          break;
        case Plan::kHangUpSignal:
          Record(FaultKind::kHangUpSignal, node.pid);
          ::kill(node.pid, SIGHUP);
          break;
        default: break;
      }
      node.plan = Plan::kNone;
    }
    if (!node.hung_up && now >= node.next_key_ns) {
      Type(node, ChooseKeys(node));
      node.next_key_ns = now + Milliseconds(1, 6);
    }
    if (!node.hung_up && now - visit.start_ns > kHangUpAfterNs) HangUp(node);
    if (now - visit.start_ns > kHungAfterNs && !visit.hung) {
      visit.hung = true;
      visit.screen_tail = node.visible.substr(node.visible.size() > 300 ? node.visible.size() - 300 : 0);
      ::kill(node.pid, SIGKILL);
    }
  }

  void Reap(Node& node) {
    if (!node.exited) {
      int status = 0;
      if (::waitpid(node.pid, &status, WNOHANG) != node.pid) return;
      node.wait_status = status;
      node.exited = true;
    }
    // What the node wrote before it ended, up to the end of its pipes.
    if (!node.output_done) Drain(node, false);
    if (!node.errors_done) Drain(node, true);
    for (auto [fd, done] : {std::pair{node.output, &node.output_done}, std::pair{node.errors, &node.errors_done}})
      if (!*done) {
        ::close(fd);
        *done = true;
      }
    EndVisit(node);
  }

  void EndVisit(Node& node) {
    Visit& visit = run_.visits[node.visit];
    visit.end_ns = NowNs();
    visit.wait_status = node.wait_status;
    if (visit.screen_tail.empty())
      visit.screen_tail = node.visible.substr(node.visible.size() > 300 ? node.visible.size() - 300 : 0);
    if (node.input >= 0) ::close(node.input);
    node.input = -1;
    armed_.erase(node.pid);
    node.reaped = true;
    if (node.plan == Plan::kKillInHold) kill_armed_ = false;
    if (node.plan == Plan::kStopInHold) stop_armed_ = false;
    if (static_cast<int>(run_.visits.size()) < options_.visits) StartVisit(node);
  }

  // --- the trace as it grows ---

  void ReadTrace() {
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(trace_fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      trace_text_.append(buffer, static_cast<size_t>(n));
    }
    // Only the takes of armed nodes matter here; the checker reads it all.
    while (scanned_ < trace_text_.size()) {
      size_t end = trace_text_.find('\n', scanned_);
      if (end == std::string::npos) break;
      std::string_view line(trace_text_.data() + scanned_, end - scanned_);
      scanned_ = end + 1;
      if (armed_.empty() || line.find(" take ") == std::string_view::npos) continue;
      std::optional<TraceEvent> event = ParseTraceLine(line);
      if (event && event->kind == TraceKind::kTake && armed_.count(event->pid)) CatchInHold(*event);
    }
    // What is scanned is not needed again: the checker reads the file.
    trace_text_.erase(0, scanned_);
    scanned_ = 0;
  }

  // Stops the node that just took a lock, and looks whether the trace shows
  // it released since: if not, it is stopped inside the hold.
  void CatchInHold(const TraceEvent& take) {
    Node* node = NodeOf(take.pid);
    if (!node || node->reaped) return;
    const bool kill = node->plan == Plan::kKillInHold;
    // A kill only where a later visit is sure to want the lock soon; a
    // stop where the holder is sure to write (the database and its backup),
    // so its write after the take-over shows.
    if (kill && take.path == LockOf(files_.news)) return;
    if (!kill && take.path != LockOf(files_.database) && take.path != LockOf(files_.backup)) return;
    if (!kill && stop_running_) return;
    size_t probe = Record(FaultKind::kStop, take.pid);
    ::kill(take.pid, SIGSTOP);
    int status = 0;
    if (::waitpid(take.pid, &status, WUNTRACED) != take.pid || !WIFSTOPPED(status)) {
      run_.faults[probe].end_ns = NowNs();
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        node->wait_status = status;
        node->exited = true;
      }
      return;
    }
    char buffer[65536];
    for (ssize_t n; (n = ::read(trace_fd_, buffer, sizeof buffer)) > 0;) trace_text_.append(buffer, static_cast<size_t>(n));
    const std::string release = std::to_string(take.pid) + " ";
    bool released = false;
    for (size_t at = scanned_; (at = trace_text_.find(release, at)) != std::string::npos; at += release.size()) {
      if (at > 0 && trace_text_[at - 1] != '\n') continue;
      size_t end = trace_text_.find('\n', at);
      std::optional<TraceEvent> event = ParseTraceLine(std::string_view(trace_text_).substr(at, end - at));
      if (event && event->kind == TraceKind::kRelease && event->path == take.path) released = true;
    }
    if (released) {
      ::kill(take.pid, SIGCONT);
      run_.faults[probe].end_ns = NowNs();
      return;
    }
    armed_.erase(take.pid);
    node->plan = Plan::kNone;
    const int started = static_cast<int>(run_.visits.size());
    if (kill) {
      kill_armed_ = false;
      --kills_left_;
      next_kill_at_ = started + fault_window_ / (options_.kills_in_hold + 1);
    } else {
      stop_armed_ = false;
      --stops_left_;
      next_stop_at_ = started + fault_window_ / (options_.stops + 1);
    }
    caught_.push_back(std::string(kill ? "SIGKILL" : "SIGSTOP for 5 s") + " of pid " +
                      std::to_string(take.pid) + " inside its hold of " + FileNameOf(take.path));
    if (kill) {
      run_.faults[probe].end_ns = NowNs();
      Record(FaultKind::kKill, take.pid);
      ::kill(take.pid, SIGKILL);
      node->follow_player = run_.visits[node->visit].player;
      return;
    }
    node->stopped_in_hold = true;
    node->stop_fault = probe;
    node->cont_at_ns = run_.faults[probe].ns + kStopNs;
    stop_running_ = true;
  }

  Node* NodeOf(pid_t pid) {
    for (Node& node : nodes_)
      if (node.pid == pid) return &node;
    return nullptr;
  }

  // --- deleting files as a fault ---

  // The driver deletes under the file's lock, as the nodes write under it,
  // and traces its hold, so the trace's order is the files' order. A lock
  // held long (a stopped node) is not waited out: the deletion comes later.
  void DeleteWhenDue() {
    while (next_delete_ < delete_at_.size() &&
           static_cast<int>(run_.visits.size()) >= delete_at_[next_delete_].first) {
      const std::string& file = delete_at_[next_delete_].second;
      const std::string lock = LockOf(file);
      const pid_t self = ::getpid();
      int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) return;  // busy now: tried again on the next round
      ::close(fd);
      TraceLine(std::to_string(self) + " " + std::to_string(NowNs()) + " take " + lock + "\n");
      if (::unlink(file.c_str()) == 0) TraceLine(DeleteLine(self, NowNs(), file));
      TraceLine(std::to_string(self) + " " + std::to_string(NowNs()) + " release " + lock + "\n");
      ::unlink(lock.c_str());
      ++next_delete_;
    }
  }

  void TraceLine(const std::string& line) {
    if (::write(trace_append_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("trace write");
  }

  // --- the end ---

  int Finish() {
    ReadTrace();
    for (const std::string& file : SharedFiles()) files_.final[file] = ReadWholeFile(file);
    run_.files = files_;
    run_.visit_log = module_dir_ + "KELWVLOG.TXT";
    run_.real_names = real_names_;
    std::set<pid_t> full_disk;
    for (const Fault& fault : run_.faults)
      if (fault.kind == FaultKind::kFileSize) full_disk.insert(fault.pid);
    for (const std::string& dir : {host_dir_, module_dir_})
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && (name.back() == 'X' || name.back() == 'x')) run_.leftover_locks.push_back(dir + name);
        std::optional<pid_t> writer = WriterOfTemporary(name);
        if (writer && full_disk.count(*writer)) run_.leftover_temporaries.push_back(dir + name);
      }
    std::ifstream trace(trace_path_, std::ios::binary);
    SoakReport report = CheckSoak(run_, trace);
    std::printf("%d nodes, %zu visits, seed %llu, %.1f s\n", options_.nodes, run_.visits.size(),
                static_cast<unsigned long long>(options_.seed),
                static_cast<double>(NowNs() - started_ns_) / 1e9);
    for (const std::string& line : caught_) std::printf("caught: %s\n", line.c_str());
    std::fputs(FormatReport(report).c_str(), stdout);
    const bool own_trace_file = trace_path_.rfind(module_dir_, 0) != 0;
    if (options_.keep || report.failure_count > 0) {
      std::printf("files kept: %s (the host directory in host/)\n", module_dir_.c_str());
      if (own_trace_file) std::printf("trace kept: %s\n", trace_path_.c_str());
    } else {
      std::filesystem::remove_all(module_dir_);
      if (own_trace_file) std::filesystem::remove(trace_path_);
    }
    if (options_.keep || report.failure_count > 0)
      std::filesystem::copy(host_dir_, module_dir_ + "host", std::filesystem::copy_options::recursive);
    return report.failure_count == 0 ? 0 : 1;
  }

  static constexpr int kPlayers = 150;

  Options options_;
  std::mt19937_64 rng_;
  HostFixture host_;
  std::string host_dir_, module_dir_, trace_path_;
  int trace_fd_ = -1, trace_append_fd_ = -1, inotify_fd_ = -1;
  std::string trace_text_;
  size_t scanned_ = 0;
  std::vector<std::string> real_names_;
  std::vector<std::string> environment_;
  std::vector<Node> nodes_;
  SoakFiles files_;
  SoakRun run_;
  int fault_window_ = 0;
  int kills_left_ = 0, stops_left_ = 0, next_kill_at_ = 0, next_stop_at_ = 0;
  bool kill_armed_ = false, stop_armed_ = false;
  std::vector<std::pair<int, std::string>> delete_at_;
  size_t next_delete_ = 0;
  std::set<pid_t> armed_;
  std::vector<std::string> caught_;
  bool stop_running_ = false;
  int64_t started_ns_ = NowNs();
};

}  // namespace
}  // namespace kw::soak

int main(int argc, char** argv) {
  try {
    kw::soak::Options options = kw::soak::ParseOptions(argc, argv);
    // Keys typed at a node that has just ended fail with EPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    kw::soak::Soak soak(options);
    return soak.Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soak: %s\n", error.what());
    return 2;
  }
}
