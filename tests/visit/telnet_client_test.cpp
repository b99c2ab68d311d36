// The system's own telnet client calling the real kelwick: the client on a
// pseudo-terminal with a UTF-8 locale, the module started as the game starts
// it, with the accepted socket handed over as /H. It runs on the real clock:
// the client, the kernel's sockets and the terminal are real processes and
// devices, so the test waits for them (a few seconds at most).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/harness/loopback.h"
#include "tests/harness/pty_program.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

constexpr const char* kTelnetClient = "/usr/bin/telnet";

// A board's listening socket on the loopback address.
class BoardListener {
 public:
  BoardListener() {
    const TcpListener listener = LoopbackListener();
    fd_ = listener.fd;
    port_ = listener.port;
  }
  ~BoardListener() { ::close(fd_); }
  int port() const { return port_; }
  // The caller's socket, or -1 when nobody called within `limit`.
  int Accept(std::chrono::milliseconds limit) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit.count())) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// kelwick started by the game for node 1, the caller's socket as /H5.
class ModuleOnSocket {
 public:
  ModuleOnSocket(const VisitWorld& world, int caller_socket) {
    constexpr int kBoardSocket = 5;
    const std::string program = world.module_dir() + "kelwick";
    const std::string host_switch = "/G" + world.host_dir();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Without close-on-exec (dup2 onto itself would keep the flag).
      if (caller_socket == kBoardSocket)
        ::fcntl(kBoardSocket, F_SETFD, 0);
      else
        ::dup2(caller_socket, kBoardSocket);
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      ::setenv("KELWICK_TEST_PAUSE_MS", "0", 1);
      if (::chdir(world.module_dir().c_str()) != 0) ::_exit(127);
      ::execl(program.c_str(), "kelwick", "/N1", host_switch.c_str(), "/H5",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ModuleOnSocket() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it did not end within `limit`.
  int ExitCode(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      ::usleep(20000);
    }
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// The row of the client's screen that holds `text`, without its trailing
// blanks; empty when none does.
std::string RowHolding(const PtyProgram& terminal, std::string_view text) {
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    if (terminal.Row(row).find(text) != std::string::npos) return terminal.Row(row);
  return "";
}

// The module negotiates character mode with the client before its first
// screen: the character-set probe's answer comes back without Enter (the
// screens arrive as UTF-8), each single key answers its prompt, and the key
// shows once, as the module echoes it (neither the client nor its terminal
// echoes it as well).
TEST(TelnetClient, CharacterModeWithoutDoubleEchoOnAUtf8Terminal) {
  if (::access(kTelnetClient, X_OK) != 0)
    GTEST_SKIP() << kTelnetClient << " is not installed (apt-get install telnet)";
  // A horse and 32,000 children: nothing happens on the way out.
  VisitWorld world({{.change = [](HostPlayerRecord& r) {
    r.OnNow = 0;
    r.Horse = 1;
    r.Kids = 32000;
  }}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0, 45);
  std::filesystem::copy_file(KELWICK_BINARY, world.module_dir() + "kelwick");

  BoardListener board;
  PtyProgram telnet({.program = kTelnetClient,
                     .args = {"127.0.0.1", std::to_string(board.port())},
                     .directory = "",
                     .lang = "C.UTF-8",
                     .position_requests = PtyLaunch::PositionRequests::kAnswered});
  const int caller = board.Accept(std::chrono::seconds(5));
  ASSERT_GE(caller, 0) << telnet.screen().Picture();
  ModuleOnSocket module(world, caller);
  ::close(caller);

  ASSERT_TRUE(telnet.WaitFor("<MORE>")) << telnet.screen().Picture();
  // The ■ came as UTF-8 (the terminal shows it as that character, read back
  // here as its code page 437 byte); sent as code page 437 it would be no
  // UTF-8 at all.
  EXPECT_TRUE(telnet.ScreenHolds("\xFE Author:")) << telnet.screen().Picture();
  telnet.Type("\r");
  constexpr std::string_view kFrontYard = "Front Yard:  What is your choice? [L,G,V,H,Q,1]";
  ASSERT_TRUE(telnet.WaitFor(kFrontYard)) << telnet.screen().Picture();
  telnet.Type("h");
  constexpr std::string_view kStats = "Do you wish to see your LORD Stats?:  Choices: [Y,N]";
  ASSERT_TRUE(telnet.WaitFor(kStats)) << telnet.screen().Picture();
  EXPECT_EQ(RowHolding(telnet, kFrontYard), "       " + std::string(kFrontYard) + "    H");
  telnet.Type("n");
  ASSERT_TRUE(telnet.WaitFor("Do you wish to see the Usage Reports?")) << telnet.screen().Picture();
  EXPECT_EQ(RowHolding(telnet, kStats), "   " + std::string(kStats) + "    N");
  telnet.Type("n");
  ASSERT_TRUE(telnet.WaitFor("Thanks for visiting")) << telnet.screen().Picture();
  telnet.Type("\r");
  EXPECT_EQ(module.ExitCode(std::chrono::seconds(5)), 0);
  EXPECT_TRUE(telnet.WaitFor("Connection closed by foreign host.")) << telnet.screen().Picture();
}

}  // namespace
}  // namespace kw
