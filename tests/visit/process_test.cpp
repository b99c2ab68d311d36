// The real kelwick program started as the host game starts it, the caller on
// a pair of pipes: a whole visit from the hand-off file to the return, and
// eight nodes entering at the same moment.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/child_process.h"
#include "tests/harness/loopback.h"
#include "tests/harness/pty_program.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// One kelwick process with its standard input and output on pipes, with the
// caller on a TCP socket handed over with /H, or with the caller on a port
// of the board's that the module connects back to (/P). The caller's
// terminal answers the character-set probe at once with `probe_column` (4:
// code page 437, 2: UTF-8).
enum class Transport { kPipes, kTcpSocket, kConnectBack };

class Node {
 public:
  Node(const VisitWorld& world, int node, Transport transport, int probe_column)
      : probe_(probe_column), socket_(transport != Transport::kPipes) {
    if (!socket_) {
      StartOnPipes(world, node);
      return;
    }
    if (transport == Transport::kConnectBack) {
      StartConnectingBack(world, node);
      return;
    }
    constexpr int kBoardSocket = 5;  // the descriptor number /H names
    const TcpPair pair = ConnectedTcpPair();
    const std::string program = world.module_dir() + "kelwick";
    const std::string node_switch = "/N" + std::to_string(node);
    const std::string host_switch = "/G" + world.host_dir();
    const std::string socket_switch = "/H" + std::to_string(kBoardSocket);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pair.board, kBoardSocket);  // without close-on-exec
      int null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      if (::chdir(world.module_dir().c_str()) != 0) ::_exit(127);
      ::execl(program.c_str(), "kelwick", node_switch.c_str(), host_switch.c_str(),
              socket_switch.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair.board);
    input_ = pair.caller;
    output_ = ::dup(pair.caller);
  }
  Node(const VisitWorld& world, int node) : Node(world, node, Transport::kPipes, 4) {}

  void StartConnectingBack(const VisitWorld& world, int node) {
    const TcpListener board = LoopbackListener();
    const std::string program = world.module_dir() + "kelwick";
    const std::string node_switch = "/N" + std::to_string(node);
    const std::string host_switch = "/G" + world.host_dir();
    const std::string port_switch = "/P" + std::to_string(board.port);
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      ::setenv("KELWICK_TEST_PAUSE_MS", "0", 1);
      if (::chdir(world.module_dir().c_str()) != 0) ::_exit(127);
      ::execl(program.c_str(), "kelwick", node_switch.c_str(), host_switch.c_str(),
              port_switch.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pollfd calling{board.fd, POLLIN, 0};
    if (::poll(&calling, 1, 10000) == 1)
      input_ = ::accept4(board.fd, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(board.fd);
    if (input_ < 0) throw std::runtime_error("the module never connected back");
    output_ = ::dup(input_);
  }

  void StartOnPipes(const VisitWorld& world, int node) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
    const std::string program = world.module_dir() + "kelwick";
    const std::string node_switch = "/N" + std::to_string(node);
    const std::string host_switch = "/G" + world.host_dir();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], null}) ::close(fd);
      if (::chdir(world.module_dir().c_str()) != 0) ::_exit(127);
      ::execl(program.c_str(), "kelwick", node_switch.c_str(), host_switch.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }
  ~Node() {
    HangUp();
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Reads until `marker` appears after what earlier waits consumed; false on
  // end of output or after `seconds`.
  bool WaitFor(const std::string& marker, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      size_t at = seen_.find(marker, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + marker.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
  }
  void Type(const std::string& keys) { (void)!::write(input_, keys.data(), keys.size()); }
  void HangUp() {
    if (input_ >= 0 && socket_) ::shutdown(input_, SHUT_WR);
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Reads what is left and returns the exit code (-1 when killed).
  int Finish(int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline && ReadSome(500)) {
    }
    int status = 0;
    for (;;) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(20000);
    }
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  bool ReadSome(int timeout_ms) {
    pollfd poll_fd{output_, POLLIN, 0};
    if (::poll(&poll_fd, 1, timeout_ms) <= 0) return timeout_ms > 0 && false;
    char buffer[4096];
    ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, static_cast<size_t>(n));
    // The probe answered at once.
    if (const std::string reply = probe_.RepliesTo(seen_); !reply.empty() && input_ >= 0) Type(reply);
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  std::string seen_;
  size_t consumed_ = 0;
  ProbeAnswerer probe_;
  bool socket_ = false;
};

std::unique_ptr<VisitWorld> WorldWithPlayers(int count, PlayerChange change = {}) {
  std::vector<PlayerSpec> players;
  for (int i = 0; i < count; ++i)
    players.push_back({"Node" + std::to_string(i + 1), "Caller Number " + std::to_string(i + 1),
                       [change](HostPlayerRecord& r) {
                         r.OnNow = 0;
                         if (change) change(r);
                       }});
  auto world = std::make_unique<VisitWorld>(players);
  world->WriteConfig(5);
  std::filesystem::copy_file(KELWICK_BINARY, world->module_dir() + "kelwick");
  return world;
}

std::vector<std::string> LockFilesIn(const std::string& directory) {
  std::vector<std::string> locks;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && (name.back() == 'X' || name.back() == 'x')) locks.push_back(name);
  }
  return locks;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  return lines;
}

TEST(KelwickProcess, WholeVisitFromTheHandOffToTheReturn) {
  // A player with a horse and 32,000 children meets nothing on the way out,
  // whatever the real draws, so his record comes back as it was.
  auto owner = WorldWithPlayers(2, [](HostPlayerRecord& r) {
    r.Horse = 1;
    r.Kids = 32000;
  });
  VisitWorld& world = *owner;
  world.WriteHandOff(1, 1, 45);
  Node node(world, 1);
  // Version screen, head back to town, no stats, no reports, goodbye.
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());
  node.Type("\r");
  ASSERT_TRUE(node.WaitFor("What is your choice?")) << VisibleText(node.seen());
  node.Type("h");
  ASSERT_TRUE(node.WaitFor("Choices:")) << VisibleText(node.seen());
  node.Type("n");
  ASSERT_TRUE(node.WaitFor("Choices:")) << VisibleText(node.seen());
  node.Type("n");
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());
  node.Type("\r");
  EXPECT_EQ(node.Finish(), 0) << VisibleText(node.seen());
  EXPECT_TRUE(Contains(VisibleText(node.seen()), "Returning to Legend of the Red Dragon."));

  // The hand-off file: 14 lines again, the unused minutes on line 5.
  std::vector<std::string> hand_off = SplitCrLf(world.ReadHostFile("INFO.1"));
  ASSERT_EQ(hand_off.size(), 14u);
  EXPECT_EQ(hand_off[0], "1");
  EXPECT_TRUE(hand_off[4] == "45" || hand_off[4] == "44") << hand_off[4];
  EXPECT_EQ(hand_off[5], "Caller Number 2");
  EXPECT_EQ(hand_off[12], "host line 13");
  EXPECT_EQ(hand_off[13], "CLEAN MODE OFF");

  // The player's record back with OnNow 1 and every other byte as it was;
  // the other player's record untouched.
  std::string expected = world.PlayerFileBytes();
  expected[kHostRecordSize + 170] = 1;
  EXPECT_EQ(world.ReadHostFile("PLAYER.DAT"), expected);

  std::vector<VisitorRecord> visitors = world.VisitorsOnDisk();
  ASSERT_EQ(visitors.size(), 1u);
  EXPECT_EQ(visitors[0].RealName, "Caller Number 2");
  EXPECT_EQ(visitors[0].LordName, "Node2");
  EXPECT_EQ(visitors[0].PlayerNumber, 1);
  EXPECT_EQ(visitors[0].VisitsToday, 1);
  EXPECT_EQ(world.ReadModuleFile("KELWBACK.DAT"), world.ReadModuleFile("KELWPLAY.DAT"));

  std::vector<std::string> report = SplitCrLf(world.ReadModuleFile("KELW-USE.TXT"));
  ASSERT_GE(report.size(), 14u);
  EXPECT_EQ(report[0], "       Kelwick's House IGM:  Visitors Usage Report #1:  ");
  EXPECT_EQ(report[5].size(), 77u);
  EXPECT_EQ(report[5].substr(0, 24), "Node2                   ");
  EXPECT_EQ(report[7], " ");
  EXPECT_EQ(report[13].size(), 73u);

  EXPECT_TRUE(LockFilesIn(world.host_dir()).empty());
  EXPECT_TRUE(LockFilesIn(world.module_dir()).empty());
}

// A UTF-8 terminal over telnet: the probe answered, the screens in UTF-8,
// and the keys a terminal sends for Home, F2, F5 and Ctrl-Up at the front
// yard doing nothing, where they used to head back to town.
TEST(KelwickProcess, Utf8CallerOnATcpSocketAnsweringTheProbe) {
  auto owner = WorldWithPlayers(1);
  VisitWorld& world = *owner;
  world.WriteHandOff(1, 0, 45);
  Node node(world, 1, Transport::kTcpSocket, /*probe_column=*/2);
  node.Type("\xFF\xFD\x03");  // a telnet client's negotiation, removed by the door
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());
  EXPECT_EQ(node.seen().find('\xFE'), std::string::npos);  // no code page 437 byte
  EXPECT_TRUE(Contains(node.seen(), "\xE2\x96\xA0"));      // the ■ as UTF-8
  node.Type("\r");
  ASSERT_TRUE(node.WaitFor("H,Q,1]")) << VisibleText(node.seen());
  const size_t before_keys = node.seen().size();
  node.Type("\x1b[H\x1bOH\x1bOQ\x1b[1~\x1b[15~\x1b[1;5A\x1b[?1;2cl");
  // The sign's screen follows the echo of L.
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());
  const std::string after = VisibleText(node.seen().substr(before_keys));
  EXPECT_EQ(after.substr(after.find_first_not_of(' '), 1), "L") << after;
  node.HangUp();
  EXPECT_EQ(node.Finish(), 1);
}

// A board that serves the caller on a port of its own: the module connects
// back to it, negotiates character mode first and runs the visit there
// under the telnet rules; the caller's hang-up ends it as lost carrier.
TEST(KelwickProcess, ConnectsBackToTheBoardsPort) {
  auto owner = WorldWithPlayers(1);
  VisitWorld& world = *owner;
  world.WriteHandOff(1, 0, 45);
  Node node(world, 1, Transport::kConnectBack, /*probe_column=*/4);
  node.Type("\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03");  // DO ECHO, DO SGA, WILL SGA: answers
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());
  EXPECT_TRUE(node.seen().starts_with("\xFF\xFB\x01\xFF\xFB\x03")) << "the offers first";
  // Code page 437, as the terminal answered.
  EXPECT_TRUE(Contains(VisibleText(node.seen()), "\xFE Author:")) << VisibleText(node.seen());
  node.Type("\r");
  ASSERT_TRUE(node.WaitFor("H,Q,1]")) << VisibleText(node.seen());
  node.HangUp();
  EXPECT_EQ(node.Finish(), 1);
}

TEST(KelwickProcess, EightNodesEnteringAtOnceEachGetTheirOwnRecord) {
  constexpr int kNodes = 8;
  auto owner = WorldWithPlayers(kNodes);
  VisitWorld& world = *owner;
  for (int node = 1; node <= kNodes; ++node) world.WriteHandOff(node, node - 1);

  std::vector<std::unique_ptr<Node>> nodes;
  for (int node = 1; node <= kNodes; ++node) nodes.push_back(std::make_unique<Node>(world, node));
  // Every terminal answers its probe first, as the nodes start side by side.
  for (auto& node : nodes) EXPECT_TRUE(node->WaitFor("\x1b[6n", 60)) << VisibleText(node->seen());
  // Each caller hangs up at the version screen, after the entry has counted
  // the visit.
  for (auto& node : nodes) {
    EXPECT_TRUE(node->WaitFor("MORE", 60)) << VisibleText(node->seen());
    node->HangUp();
  }
  for (auto& node : nodes) EXPECT_EQ(node->Finish(), 1);

  std::vector<VisitorRecord> visitors = world.VisitorsOnDisk();
  ASSERT_EQ(visitors.size(), static_cast<size_t>(kNodes));
  std::set<std::string> names;
  for (const VisitorRecord& visitor : visitors) {
    names.insert(visitor.RealName);
    EXPECT_EQ(visitor.VisitsToday, 1) << visitor.RealName;
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNodes));

  // The backup is the database as one of the entries left it: whole records,
  // each the same as the database's record at its place.
  const std::string backup = world.ReadModuleFile("KELWBACK.DAT");
  const std::string database = world.ReadModuleFile("KELWPLAY.DAT");
  ASSERT_EQ(backup.size() % kVisitorRecordSize, 0u);
  ASSERT_GT(backup.size(), 0u);
  EXPECT_EQ(database.compare(0, backup.size(), backup), 0);
  EXPECT_TRUE(LockFilesIn(world.module_dir()).empty());
  EXPECT_TRUE(LockFilesIn(world.host_dir()).empty());
}

// The sysop edits one player's record in kelwedit on a terminal while another
// player's visit on its own node saves that player's record into the same
// file: each record ends as its last writer left it, and no lock is left.
TEST(KelwickProcess, TheEditorBesideAVisit) {
  auto owner = WorldWithPlayers(2);
  VisitWorld& world = *owner;
  VisitorRecord friend_of_sysop;
  friend_of_sysop.RealName = "Sysop's Friend";
  friend_of_sysop.LordName = "Pal";
  friend_of_sysop.VisitsToday = 1;
  VisitorRecord caller;
  caller.RealName = "Caller Number 2";
  caller.LordName = "Node2";
  caller.PlayerNumber = 1;
  caller.VisitsToday = 1;
  const std::string database =
      EncodeVisitorRecord(friend_of_sysop) + EncodeVisitorRecord(caller);
  TemporaryDirectory sysop_home;
  sysop_home.Write("KELWPLAY.DAT", "");  // not the one the configuration names
  sysop_home.Write("KELWEDIT.CFG", world.module_dir() + "\r\n");
  std::ofstream(world.module_dir() + "KELWPLAY.DAT", std::ios::binary) << database;
  world.WriteHandOff(1, 1, 45);

  PtyProgram editor({KELWEDIT_BINARY, {}, sysop_home.path()});
  ASSERT_TRUE(editor.WaitFor("Record Number:  1 of 2")) << editor.screen().Picture();
  Node node(world, 1);
  ASSERT_TRUE(node.WaitFor("MORE")) << VisibleText(node.seen());  // the visit is counted

  // The sysop changes the friend's record while the caller is in the house.
  editor.Type("g");
  ASSERT_TRUE(editor.WaitFor("(G) Had Drink Yet?  : Yes!")) << editor.screen().Picture();
  EXPECT_FALSE(editor.screen().CursorVisible());  // hidden since the first picture
  editor.Type("4");
  ASSERT_TRUE(editor.WaitFor("Enter Visits Today (0-5)?")) << editor.screen().Picture();
  editor.Type("3\r");
  ASSERT_TRUE(editor.WaitFor("(4) Visits Today    : 3")) << editor.screen().Picture();

  // The caller hangs up at the version screen (the shortest visit that waits
  // for real); the visit saves its record on the way out.
  node.HangUp();
  EXPECT_EQ(node.Finish(), 1) << VisibleText(node.seen());

  // Paging shows the caller's record as the visit left it.
  editor.Type("]");
  ASSERT_TRUE(editor.WaitFor("Record Number:  2 of 2")) << editor.screen().Picture();
  EXPECT_TRUE(editor.ScreenHolds("(4) Visits Today    : 2")) << editor.screen().Picture();
  editor.Type("q");
  ASSERT_TRUE(editor.WaitFor("Credits:")) << editor.screen().Picture();
  editor.Type("\r");
  EXPECT_EQ(editor.ExitCode(), 0);
  EXPECT_TRUE(editor.screen().CursorVisible());

  const std::vector<VisitorRecord> visitors = world.VisitorsOnDisk();
  ASSERT_EQ(visitors.size(), 2u);
  VisitorRecord edited = DecodeVisitorRecord(database.substr(0, kVisitorRecordSize));
  edited.HadDrink = 1;
  edited.VisitsToday = 3;
  EXPECT_EQ(EncodeVisitorRecord(visitors[0]), EncodeVisitorRecord(edited));
  EXPECT_EQ(visitors[1].RealName, "Caller Number 2");
  EXPECT_EQ(visitors[1].VisitsToday, 2);
  EXPECT_EQ(ReadBytes(sysop_home.path() + "KELWPLAY.DAT"), "");
  EXPECT_TRUE(LockFilesIn(world.module_dir()).empty());
  EXPECT_TRUE(LockFilesIn(sysop_home.path()).empty());
}

// One kelwick run as a process, its standard input and output on pipes (the
// caller, who types nothing) and its standard error captured, under a
// resource limit; pauses capped, so the run takes no real seconds.
struct ResourceLimit {
  int resource;
  rlim_t limit;
};

ChildEnd RunCapturingErrors(const std::string& directory, const std::vector<std::string>& args,
                               std::optional<ResourceLimit> limit = std::nullopt) {
  ChildLaunch launch{KELWICK_BINARY, args, directory, {"KELWICK_TEST_PAUSE_MS=0"}};
  if (limit)
    launch.in_child = [cap = rlimit{limit->limit, limit->limit}, resource = limit->resource] {
      ::setrlimit(resource, &cap);
    };
  return FinishChild(StartChild(launch));
}

// A visit that meets a file error is told it once, and the board's log gets
// it once, however many end steps meet the same error again on the way out
// (saving the host record twice, rewriting the hand-off file).
TEST(KelwickProcess, AFileErrorIsReportedOnceToTheCallerAndOnceOnStandardError) {
  struct Case {
    const char* name;
    ResourceLimit limit;
    const char* file;  // named in the report
  };
  const Case cases[] = {
      {"past its file-size limit", {RLIMIT_FSIZE, 0}, "PLAYER.DAT: File too large"},
      // Standard input, output and error, the terminal's descriptors and the
      // first files of the visit leave no room for the player file's lock.
      {"out of descriptors", {RLIMIT_NOFILE, 6}, "PLAYER.DAX: Too many open files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens files of its own while it checks the
    // program, so a limit of six descriptors ends the run elsewhere.
    if (c.limit.resource == RLIMIT_NOFILE) continue;
#endif
    auto owner = WorldWithPlayers(1);
    VisitWorld& world = *owner;
    world.WriteHandOff(1, 0, 45);
    const ChildEnd run =
        RunCapturingErrors(world.module_dir(), {"/N1", "/G" + world.host_dir(), "/E437"}, c.limit);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(Occurrences(run.errors, "I/O error: "), 1) << run.errors;
    EXPECT_TRUE(Contains(run.errors, c.file)) << run.errors;
    EXPECT_EQ(Occurrences(run.errors, "\n"), 1) << run.errors;
    EXPECT_EQ(Occurrences(VisibleText(run.output), "I/O error: "), 1) << VisibleText(run.output);
  }
}

// A plain door run that ends on a start-up error ends with exit code 2 and
// leaves the board's log one plain UTF-8 line (no bells, no code page 437
// byte); a visit the game started keeps the code the game reads (0 after the
// hand-off file's error).
TEST(KelwickProcess, AStartUpErrorEndsWithTwoAndOnePlainLineOnStandardError) {
  TemporaryDirectory board;
  board.Write("other.cfg", "DOORSYS\r\n" + board.path() + "\r\nThe Quay\r\nMara\r\nTELNET\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string errors;
  } cases[] = {
      {"no node.cfg", {"/N1"}, 2, "\xE2\x96\xA0 ERROR: Unable to open file 'node.cfg'!\n"},
      {"no drop file", {"/N1", "/Cother.cfg"}, 2,
       "\xE2\x96\xA0 ERROR: " + board.path() + "DOOR.SYS not found!\n"},
      {"the game's visit without its hand-off file", {"/N1", "/G" + board.path()}, 0,
       "ERROR: Error1 opening " + board.path() + "INFO.1 File, screaching to program halt!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd run = RunCapturingErrors(board.path(), c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.errors, c.errors);
  }
}

// A board's port that refuses the module, or a /P that names no port: the
// run ends before the visit with exit code 2 and one line on standard error
// naming the address and the reason, the game's files as they were; the
// hand-off file's error meant for the caller on that port comes first.
TEST(KelwickProcess, ABoardsPortThatCannotBeReachedEndsWithTwo) {
  auto owner = WorldWithPlayers(1);
  VisitWorld& world = *owner;
  world.WriteHandOff(1, 0, 45);
  // Bound but not listening: the port is the test's, and refuses.
  const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  const std::string refused = "\xE2\x96\xA0 ERROR: cannot connect to the board's port 127.0.0.1:" +
                              port + ": Connection refused\n";
  const struct {
    std::string node, value, errors;
  } cases[] = {
      {"1", port, refused},
      {"1", "70000",
       "\xE2\x96\xA0 ERROR: cannot connect to the board's port 127.0.0.1:70000: no TCP "
       "port (1 to 65535)\n"},
      {"2", port,
       "ERROR: Error1 opening " + world.host_dir() +
           "INFO.2 File, screaching to program halt!\n" + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("/N" + c.node + " /P" + c.value);
    const ChildEnd run = RunCapturingErrors(
        world.module_dir(), {"/N" + c.node, "/G" + world.host_dir(), "/P" + c.value});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(world.ReadHostFile("PLAYER.DAT"), world.PlayerFileBytes());
    EXPECT_TRUE(LockFilesIn(world.host_dir()).empty());
  }
  ::close(closed);
}

}  // namespace
}  // namespace kw
