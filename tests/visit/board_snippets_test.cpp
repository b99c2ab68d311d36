// kelwick hooked up as the README's "Hooking it up" says, the settings read
// from README.md itself: started by the game from the entry line INSTALL
// writes, on the caller's pseudo-terminal, for a whole visit; and started
// as each board starts a door of its own, the board's specifiers put in as
// it does, with the descriptors and the drop file that board gives it, in a
// temporary board directory.
//
// A visit needs the game's hand-off file, which only the game writes, so a
// board's own start reaches the caller and tells him that the game starts
// the house; each board's run is checked to get that far on the board's
// line (the node configuration file and the drop file read, the caller's
// line found) and to end with exit code 2.
//
// They run on the real clock: a board hands the door real descriptors (a
// pseudo-terminal, an inherited socket, a port of its own), so the kernel
// and the child process set the pace. Pauses are cut to nothing
// (KELWICK_TEST_PAUSE_MS), which leaves each run well under a second.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/loopback.h"
#include "tests/harness/pty_program.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kRefusal = "Started without /G, so the game's directory is not known.";
// The descriptor a board that hands over a socket gives it in the tests.
constexpr int kBoardSocketFd = 5;
constexpr const char* kPauseCap = "KELWICK_TEST_PAUSE_MS=0";

// --- The README's snippets ---

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> ReadmeLines() {
  std::vector<std::string> lines;
  std::istringstream text(ReadBytes(KELWICK_README));
  for (std::string line; std::getline(text, line);) lines.push_back(Trimmed(line));
  return lines;
}

// True when README.md holds `block` as consecutive lines (blanks around each
// line do not count: code blocks indent).
bool ReadmeHoldsBlock(const std::vector<std::string>& block) {
  const std::vector<std::string> lines = ReadmeLines();
  for (size_t start = 0; start + block.size() <= lines.size(); ++start) {
    size_t matched = 0;
    while (matched < block.size() && lines[start + matched] == Trimmed(block[matched])) ++matched;
    if (matched == block.size()) return true;
  }
  return false;
}

// How a board writes down the program it starts.
enum class Syntax {
  kScfgCommandLine,  // "Command Line  <program> <arguments>", split at blanks
  kAbracadabra,      // "cmd: <program>" and "args: [ "<argument>", ... ]"
};

std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string AfterLabel(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& line : lines) {
    const std::string text = Trimmed(line);
    if (text.starts_with(label)) return Trimmed(text.substr(label.size()));
  }
  throw std::runtime_error("no line \"" + label + "\" in the snippet");
}

// The quoted strings of an HJSON array line.
std::vector<std::string> QuotedStrings(const std::string& text) {
  std::vector<std::string> strings;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    strings.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return strings;
}

// The argument vector, before the board puts its values in.
std::vector<std::string> ArgumentVector(Syntax syntax, const std::vector<std::string>& snippet) {
  if (syntax == Syntax::kScfgCommandLine) return SplitAtBlanks(AfterLabel(snippet, "Command Line"));
  std::vector<std::string> argv{AfterLabel(snippet, "cmd:")};
  for (const std::string& arg : QuotedStrings(AfterLabel(snippet, "args:"))) argv.push_back(arg);
  return argv;
}

using Substitutions = std::vector<std::pair<std::string, std::string>>;

std::string Substituted(std::string text, const Substitutions& values) {
  for (const auto& [from, to] : values)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// --- A board directory ---

// Where the README's paths point in a test: the module directory holding a
// copy of the program, and the node's drop file directory.
struct BoardDirectories {
  TemporaryDirectory module, drop;
  BoardDirectories() {
    std::filesystem::copy_file(KELWICK_BINARY, module.path() + "kelwick");
  }
  // The README's example paths and the board's values for node 1.
  Substitutions Values(int socket_fd, int port) const {
    const std::string module_dir = module.path().substr(0, module.path().size() - 1);
    return {{"/bbs/lord/kelwick", module_dir},
            {"/sbbs/node1/", drop.path()},
            {"/home/enigma/drop/node1/", drop.path()},
            {"%#", "1"},
            {"{node}", "1"},
            {"%h", std::to_string(socket_fd)},
            {"{srvPort}", std::to_string(port)}};
  }
};

// --- The caller's side ---

// Everything the caller gets on `socket` until the door closes it, the
// character-set probe answered as a code page 437 terminal does.
std::string CallerTranscript(int socket, milliseconds limit = milliseconds(10000)) {
  ProbeAnswerer probe(4);
  std::string seen;
  const auto deadline = steady_clock::now() + limit;
  while (steady_clock::now() < deadline) {
    pollfd waiting{socket, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(socket, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    const std::string reply = probe.RepliesTo(seen);
    if (!reply.empty()) (void)!::write(socket, reply.data(), reply.size());
  }
  return seen;
}

// The exit code of `pid`, waited for up to `limit` (then killed: -1); the
// wait sleeps in poll on the process's descriptor.
int ExitCodeOf(pid_t pid, milliseconds limit = milliseconds(10000)) {
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{process, POLLIN, 0};
  if (process < 0 || ::poll(&ended, 1, static_cast<int>(limit.count())) != 1) ::kill(pid, SIGKILL);
  if (process >= 0) ::close(process);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && !WIFSIGNALED(status) ? WEXITSTATUS(status) : -1;
}

// The door started as a board that hands over an inherited socket starts it:
// the socket on descriptor `socket_fd`, nothing on standard input and
// output.
pid_t StartWithInheritedSocket(const std::vector<std::string>& argv, const std::string& directory,
                               int board_socket, int socket_fd) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Without close-on-exec, as the board passes it (dup2 onto itself keeps
    // the flag, so it is cleared by hand then).
    if (board_socket == socket_fd)
      ::fcntl(socket_fd, F_SETFD, 0);
    else
      ::dup2(board_socket, socket_fd);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    ::putenv(const_cast<char*>(kPauseCap));
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  return pid;
}

// --- The boards ---

// How the board gives the door its caller.
enum class Arrival {
  kPseudoTerminal,   // the caller on standard input and output, a pseudo-terminal
  kInheritedSocket,  // a socket the door inherits, named on the command line or in DOOR32.SYS
  kConnectBack,      // a port of the board's on 127.0.0.1 for the door to connect to
};

struct BoardSnippet {
  const char* name;
  Syntax syntax;
  std::vector<std::string> snippet;      // the board's settings, as the README shows them
  std::vector<std::string> node_config;  // the node configuration file, as the README shows it
  std::string config_name;               // its name in the module directory, for node 1
  std::string drop_file_name;            // as the board writes it
  std::vector<std::string> drop_file;    // what the board writes there
  Arrival arrival;
};

const std::vector<std::string> kSynchronetNodeConfig = {
    "DOOR32", "/sbbs/node1/", "The Quay", "Mara", "TELNET"};
const std::vector<std::string> kEnigmaNodeConfig = {
    "DOORSYS", "/home/enigma/drop/node1/", "The Quay", "Mara", "TELNET"};

// DOOR32.SYS of a telnet caller, his socket on line 2.
std::vector<std::string> Door32Sys(int socket_fd) {
  return {"2", std::to_string(socket_fd), "38400", "The Quay 1.0", "7", "Anna Lee", "Annie",
          "20", "45", "1", "1"};
}
// DOOR.SYS as a board writes it for a caller on COM1.
std::vector<std::string> DoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "57600";
  lines[3] = "1";
  lines[9] = "Anna Lee";
  lines[14] = "20";
  lines[18] = "45";
  return lines;
}

std::vector<BoardSnippet> Boards() {
  return {
      {"ENiGMA io: stdio (a pseudo-terminal)",
       Syntax::kAbracadabra,
       {"module: abracadabra", "config: {", "name: Kelwick", "dropFileType: DOOR",
        "cmd: /bbs/lord/kelwick/kelwick", "args: [ \"/N{node}\", \"/Ckelwick{node}.cfg\" ]",
        "io: stdio"},
       kEnigmaNodeConfig,
       "kelwick1.cfg",
       "DOOR.SYS",
       DoorSys(),
       Arrival::kPseudoTerminal},
      {"Synchronet, the socket's descriptor on the command line (/H%h)",
       Syntax::kScfgCommandLine,
       {"Start-up Directory         /bbs/lord/kelwick",
        "Command Line               /bbs/lord/kelwick/kelwick /N%# /Ckelwick%#.cfg /H%h",
        "Native Executable/Script   Yes", "Use Shell or New Context   No"},
       kSynchronetNodeConfig,
       "kelwick1.cfg",
       "door32.sys",
       // The switch names the socket; line 2 is not what the door goes by.
       Door32Sys(kBoardSocketFd + 1),
       Arrival::kInheritedSocket},
      {"Synchronet, DOOR32.SYS comm type 2 with the socket's descriptor",
       Syntax::kScfgCommandLine,
       {"Start-up Directory         /bbs/lord/kelwick",
        "Command Line               /bbs/lord/kelwick/kelwick /N%# /Ckelwick%#.cfg",
        "Native Executable/Script   Yes", "Use Shell or New Context   No"},
       kSynchronetNodeConfig,
       "kelwick1.cfg",
       "door32.sys",
       Door32Sys(kBoardSocketFd),
       Arrival::kInheritedSocket},
      {"ENiGMA io: socket (the door connects back to {srvPort})",
       Syntax::kAbracadabra,
       {"module: abracadabra", "config: {", "name: Kelwick", "dropFileType: DOOR",
        "cmd: /bbs/lord/kelwick/kelwick",
        "args: [ \"/N{node}\", \"/Ckelwick{node}.cfg\", \"/P{srvPort}\" ]", "io: socket"},
       kEnigmaNodeConfig,
       "kelwick1.cfg",
       "DOOR.SYS",
       DoorSys(),
       Arrival::kConnectBack},
  };
}

TEST(BoardSnippets, EachBoardsWayOfStartingTheDoorReachesTheCaller) {
  for (const BoardSnippet& board : Boards()) {
    SCOPED_TRACE(board.name);
    ASSERT_TRUE(ReadmeHoldsBlock(board.snippet)) << "README.md no longer shows these settings";
    ASSERT_TRUE(ReadmeHoldsBlock(board.node_config)) << "README.md no longer shows this node.cfg";

    BoardDirectories directories;
    TcpListener board_port;
    if (board.arrival == Arrival::kConnectBack) board_port = LoopbackListener();
    const int listener = board_port.fd, port = board_port.port;
    const Substitutions values = directories.Values(kBoardSocketFd, port);
    std::vector<std::string> node_config;
    for (const std::string& line : board.node_config) node_config.push_back(Substituted(line, values));
    directories.module.Write(board.config_name, CrLfLines(node_config));
    directories.drop.Write(board.drop_file_name, CrLfLines(board.drop_file));
    std::vector<std::string> argv;
    for (const std::string& arg : ArgumentVector(board.syntax, board.snippet))
      argv.push_back(Substituted(arg, values));
    ASSERT_EQ(argv[0], directories.module.path() + "kelwick");

    switch (board.arrival) {
      case Arrival::kPseudoTerminal: {
        PtyProgram door({.program = argv[0],
                         .args = {argv.begin() + 1, argv.end()},
                         .directory = directories.module.path(),
                         .environment = {kPauseCap},
                         .position_requests = PtyLaunch::PositionRequests::kAnswered});
        EXPECT_TRUE(door.WaitFor(kRefusal)) << door.screen().Picture();
        // The terminal is the caller's: no status line for the sysop there,
        // as a local visit on it would have.
        EXPECT_FALSE(door.ScreenHolds("Anna Lee")) << door.screen().Picture();
        EXPECT_EQ(door.ExitCode(), 2);
        break;
      }
      case Arrival::kInheritedSocket: {
        const auto [board_end, caller] = ConnectedTcpPair();
        const pid_t pid =
            StartWithInheritedSocket(argv, directories.module.path(), board_end, kBoardSocketFd);
        ::close(board_end);
        const std::string seen = CallerTranscript(caller);
        ::close(caller);
        EXPECT_TRUE(seen.starts_with("\xFF\xFB\x01")) << "the telnet offers first";
        EXPECT_TRUE(Contains(VisibleText(seen), kRefusal)) << VisibleText(seen);
        EXPECT_EQ(ExitCodeOf(pid), 2);
        break;
      }
      case Arrival::kConnectBack: {
        // The board runs the door on a pseudo-terminal whose output nobody
        // sees, and serves the caller on its port.
        PtyProgram door({.program = argv[0],
                         .args = {argv.begin() + 1, argv.end()},
                         .directory = directories.module.path(),
                         .environment = {kPauseCap}});
        pollfd calling{listener, POLLIN, 0};
        ASSERT_EQ(::poll(&calling, 1, 10000), 1) << "the door never connected back";
        const int caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        ASSERT_GE(caller, 0);
        const std::string seen = CallerTranscript(caller);
        ::close(caller);
        EXPECT_TRUE(seen.starts_with("\xFF\xFB\x01")) << "the telnet offers first";
        EXPECT_TRUE(Contains(VisibleText(seen), kRefusal)) << VisibleText(seen);
        EXPECT_EQ(door.ExitCode(), 2);
        break;
      }
    }
  }
}

// The way the house is meant to be reached: the board runs the game on a
// pseudo-terminal that carries the caller, and the game runs the entry line
// INSTALL wrote, its node in place of the '*', on that same terminal.
TEST(BoardSnippets, TheGamesEntryLineOnTheCallersPseudoTerminalMakesAWholeVisit) {
  const std::string kEntryLine = "/bbs/lord/kelwick/kelwick /N* /G/bbs/lord";
  ASSERT_TRUE(Contains(ReadBytes(KELWICK_README), "`" + kEntryLine + "`"));
  // A player with a horse and 32,000 children meets nothing on the way out.
  VisitWorld world({{"Jane", "Jane Caller", [](HostPlayerRecord& r) {
                       r.Horse = 1;
                       r.Kids = 32000;
                     }}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0, 30, /*port=*/1);
  std::filesystem::copy_file(KELWICK_BINARY, world.module_dir() + "kelwick");
  const std::string host_dir = world.host_dir().substr(0, world.host_dir().size() - 1);
  const std::string module_dir = world.module_dir().substr(0, world.module_dir().size() - 1);
  const std::vector<std::string> argv = SplitAtBlanks(
      Substituted(kEntryLine, {{"/bbs/lord/kelwick", module_dir}, {"/bbs/lord", host_dir}, {"*", "1"}}));
  ASSERT_EQ(argv.size(), 3u);

  PtyProgram visit({.program = argv[0],
                    .args = {argv[1], argv[2]},
                    .directory = world.host_dir(),
                    .environment = {kPauseCap},
                    .position_requests = PtyLaunch::PositionRequests::kAnswered});
  // Version screen, head back to town, no stats, no reports, goodbye.
  for (const auto& [shown, key] : std::vector<std::pair<std::string, std::string>>{
           {"MORE", "\r"}, {"What is your choice?", "h"}, {"Do you wish to see your", "n"},
           {"Do you wish to see the", "n"}, {"Thanks for visiting", "\r"}}) {
    ASSERT_TRUE(visit.WaitFor(shown)) << shown << "\n" << visit.screen().Picture();
    visit.Type(key);
  }
  EXPECT_EQ(visit.ExitCode(), 0) << visit.screen().Picture();
  ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
  EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, 1);
}

}  // namespace
}  // namespace kw
