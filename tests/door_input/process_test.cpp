// The real kelwick program at a key wait of a visit: the caller's connection
// closed, SIGTERM, and the terminal's mode after a local run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/harness/process_times.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A world for one visit on node 1, with kelwick copied into the module
// directory (the program reads its settings next to itself).
struct ProcessWorld {
  explicit ProcessWorld(int port) : world(std::vector<PlayerSpec>{PlayerSpec{"`%Sir Test", "Test Caller", nullptr}}) {
    world.WriteConfig(5);
    world.WriteHandOff(1, 0, 60, port);
    program = world.module_dir() + "kelwick";
    std::filesystem::copy_file(KELWICK_BINARY, program);
    hand_off_inode = HandOffInode();
  }

  // The hand-off file is rewritten through a new file, so a new inode shows
  // that the host interface's end step ran.
  ino_t HandOffInode() const { return InodeOf(world.host_dir() + "INFO.1"); }
  // The program's test-only cap on its pauses, for runs that only need to end.
  int pause_cap_ms = 0;
  static ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  // Lock files are the data file's name with its last character made "X".
  bool LockFileLeft() const {
    for (const std::string& dir : {world.host_dir(), world.module_dir()})
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (!name.empty() && (name.back() == 'X' || name.back() == 'x')) return true;
      }
    return false;
  }

  VisitWorld world;
  std::string program;
  ino_t hand_off_inode = 0;
};

// A child process; its output is collected and watched for a text.
class Child {
 public:
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_}) if (fd >= 0) close(fd);
  }

  // Caller on pipes: standard input and output are ours, standard error too.
  void StartOnPipes(const ProcessWorld& w) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      Exec(w);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }

  // Caller on a socket whose buffer is full already: a caller who stopped
  // reading. Its end stays with the test, which never reads it.
  void StartOnFullSocket(const ProcessWorld& w, int& caller_end) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ASSERT_TRUE(FillSocket(ends[0]));
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(ends[0], 0), dup2(ends[0], 1), dup2(null, 2);
      Exec(w);
    }
    close(ends[0]);
    caller_end = ends[1];
  }

  // Processor time used so far, in clock ticks (user and system).
  long CpuTicks() const { return kw::CpuTicks(pid_); }

  // The local screen on a pseudo-terminal whose slave side we keep open, so
  // its mode can be read after the program is gone.
  void StartOnTerminal(const ProcessWorld& w, int& slave) {
    winsize size{};
    size.ws_row = LocalScreen::kRows;
    size.ws_col = LocalScreen::kColumns;
    int master = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      const rlimit no_core{0, 0};  // the crash case leaves no core file
      setrlimit(RLIMIT_CORE, &no_core);
      dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
      close(master);
      if (slave > 2) close(slave);
      Exec(w);
    }
    input_ = master;
    output_ = dup(master);
  }

  // Reads output until it holds `text`; false on timeout or end of output.
  bool WaitFor(const std::string& text, milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    char buffer[4096];
    while (VisibleText(output_text_).find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) return false;
      pollfd wait{output_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
      ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_text_.append(buffer, static_cast<size_t>(got));
      AnswerProbe();
    }
    return true;
  }

  // Exit code, or -1 when the program is still running after `limit`; the
  // output goes on being collected meanwhile.
  int ExitCode(milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        Drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (SteadyClock::now() >= deadline) return -1;
      Drain(milliseconds(10));
    }
  }

  void Send(const std::string& bytes) { ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void CloseInput() {
    close(input_);
    input_ = -1;
  }
  pid_t pid() const { return pid_; }
  std::string Visible() const { return VisibleText(output_text_); }

 private:
  [[noreturn]] static void Exec(const ProcessWorld& w) {
    if (chdir(w.world.module_dir().c_str()) != 0) _exit(126);
    setenv("LANG", "C", 1);
    if (w.pause_cap_ms > 0) setenv("KELWICK_TEST_PAUSE_MS", std::to_string(w.pause_cap_ms).c_str(), 1);
    const std::string host = "/G" + w.world.host_dir();
    execl(w.program.c_str(), w.program.c_str(), "/N1", host.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  void Drain(milliseconds wait = milliseconds(0)) {
    char buffer[4096];
    pollfd ready{output_, POLLIN, 0};
    while (output_ >= 0 && poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
      ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      output_text_.append(buffer, static_cast<size_t>(got));
      AnswerProbe();
      wait = milliseconds(0);
    }
  }

  // As a code page 437 terminal does, at once.
  void AnswerProbe() {
    const std::string reply = probe_.RepliesTo(output_text_);
    if (!reply.empty() && input_ >= 0) (void)!write(input_, reply.data(), reply.size());
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int input_ = -1, output_ = -1;
  std::string output_text_;
  ProbeAnswerer probe_{4};
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The first key wait of a visit is the MORE prompt under the version screen.
constexpr const char* kKeyWait = "MORE";
constexpr milliseconds kStartLimit{10000};
constexpr const char* kFarewell = "Thanks for using the";

TEST(KelwickProcess, CallerHangingUpAtAKeyWaitEndsTheRun) {
  ProcessWorld w(1);
  Child child;
  child.StartOnPipes(w);
  ASSERT_TRUE(child.WaitFor(kKeyWait, kStartLimit)) << child.Visible();
  const auto hung_up = SteadyClock::now();
  child.CloseInput();
  EXPECT_EQ(child.ExitCode(milliseconds(2000)), 1);
  EXPECT_LT(SteadyClock::now() - hung_up, milliseconds(2000));
  EXPECT_FALSE(w.LockFileLeft());
  // The host interface's end step rewrote the hand-off file.
  EXPECT_NE(w.HandOffInode(), w.hand_off_inode);
}

TEST(KelwickProcess, SigtermAtAKeyWaitEndsTheRunThroughTheEndSteps) {
  ProcessWorld w(1);
  Child child;
  child.StartOnPipes(w);
  ASSERT_TRUE(child.WaitFor(kKeyWait, kStartLimit)) << child.Visible();
  const auto signalled = SteadyClock::now();
  ASSERT_EQ(kill(child.pid(), SIGTERM), 0);
  EXPECT_EQ(child.ExitCode(milliseconds(2000)), 1);
  EXPECT_LT(SteadyClock::now() - signalled, milliseconds(2000));
  EXPECT_EQ(Count(child.Visible(), kFarewell), 1u);  // the exit hook ran once
  EXPECT_FALSE(w.LockFileLeft());
  EXPECT_NE(w.HandOffInode(), w.hand_off_inode);
}

// The real program's waits for room: a caller who stopped reading leaves the
// node idle in poll, not spinning, and the board's SIGTERM still ends the run
// through the end steps without waiting on that caller. Real time, about a
// second and a half; the time and inactivity limits themselves are tested in
// virtual time.
TEST(KelwickProcess, CallerWhoStopsReadingLeavesTheNodeIdleAndSigtermSaves) {
  ProcessWorld w(1);
  Child child;
  int caller_end = -1;
  child.StartOnFullSocket(w, caller_end);
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_EQ(child.ExitCode(milliseconds(0)), -1) << "the run did not wait for the caller";
  EXPECT_LE(child.CpuTicks(), 10);  // a tenth of a second at most, start-up included
  const auto signalled = SteadyClock::now();
  ASSERT_EQ(kill(child.pid(), SIGTERM), 0);
  EXPECT_EQ(child.ExitCode(milliseconds(2000)), 1);
  EXPECT_LT(SteadyClock::now() - signalled, milliseconds(2000));
  EXPECT_FALSE(w.LockFileLeft());
  EXPECT_NE(w.HandOffInode(), w.hand_off_inode);
  close(caller_end);
}

TEST(KelwickProcess, LocalRunPutsTheTerminalModeBack) {
  const struct {
    const char* name;
    std::function<void(Child&)> end;
    int exit_code;
  } endings[] = {
      {"SIGTERM", [](Child& c) { kill(c.pid(), SIGTERM); }, 1},
      {"the sysop's F10", [](Child& c) { c.Send("\x1b[21~"); }, 1},
      // A crash still kills the program by its signal, mode put back first.
      {"a crash", [](Child& c) { kill(c.pid(), SIGSEGV); }, 128 + SIGSEGV},
      {"SIGINT from outside", [](Child& c) { kill(c.pid(), SIGINT); }, 128 + SIGINT},
      {"SIGQUIT from outside", [](Child& c) { kill(c.pid(), SIGQUIT); }, 128 + SIGQUIT},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    ProcessWorld w(0);
    w.pause_cap_ms = 1;  // F10 ends through the door's and the host's pauses
    int slave = -1;
    Child child;
    child.StartOnTerminal(w, slave);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(child.WaitFor(kKeyWait, kStartLimit)) << child.Visible();
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);  // raw while the visit runs
    ending.end(child);
    EXPECT_EQ(child.ExitCode(milliseconds(15000)), ending.exit_code);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
    close(slave);
  }
}

}  // namespace
}  // namespace kw
