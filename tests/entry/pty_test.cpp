// The real kelwick program on a pseudo-terminal: what it draws there, read
// back through our own ANSI interpreter, is the usage screen; a key ends it
// with exit code 0 and the terminal's mode put back.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/screen.h"

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;

class KelwickOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = LocalScreen::kRows;
    size.ws_col = LocalScreen::kColumns;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0) << "forkpty failed";
    if (child_ == 0) {
      // Plain bytes, no UTF-8 translation: the usage screen is ASCII anyway.
      setenv("LANG", "C", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      execl(KELWICK_BINARY, KELWICK_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  void TearDown() override {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Feeds the program's output into the screen until `done` holds or the
  // time runs out; false when the program closed the terminal first.
  template <typename Done>
  bool ReadUntil(Done done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    char buffer[4096];
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd wait{master_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return done();  // EIO: the program closed its side
      screen_.Render(std::string_view(buffer, static_cast<size_t>(got)));
    }
    return true;
  }

  // A row of the screen without its trailing blanks.
  std::string Row(int row) const {
    const std::string text = screen_.RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  bool ScreenHolds(const std::string& text) const {
    return screen_.Picture().find(text) != std::string::npos;
  }

  // Waits for the program's exit; -1 when it did not end in time.
  int ExitCode(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
      const pid_t done = waitpid(child_, &status, WNOHANG);
      if (done == child_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Keep draining, so a full terminal buffer cannot stall the program.
      ReadUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    return -1;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool reaped_ = false;
  LocalScreen screen_;
};

TEST_F(KelwickOnPty, ShowsTheUsageScreenAndEndsAfterOneKeyAndThreeSeconds) {
  ASSERT_TRUE(ReadUntil([&] { return ScreenHolds("  Press any key to carry onward"); },
                        std::chrono::seconds(5)))
      << screen_.Picture();
  EXPECT_EQ(Row(2), "  You are using KELWICK.EXE v4.30.");
  EXPECT_EQ(Row(4), "  KHOUSE4 ERROR:  Invalid command line usage!");
  EXPECT_EQ(Row(18), "  KHOUSE4 /N1 /GC:\\INTERNET\\LORD");
  EXPECT_EQ(Row(23), "  Press any key to carry onward");
  // Colours as the PC shows them: light cyan, light red, yellow.
  EXPECT_EQ(screen_.RowAttributes(2).substr(4, 2), "0B");
  EXPECT_EQ(screen_.RowAttributes(4).substr(4, 2), "0C");
  EXPECT_EQ(screen_.RowAttributes(23).substr(4, 2), "0E");

  // While it waits the terminal is raw: no echo, no line editing.
  termios mode{};
  ASSERT_EQ(tcgetattr(master_, &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);

  ASSERT_EQ(write(master_, "x", 1), 1);
  const auto key_sent = Clock::now();
  // The real program pauses three real seconds after the key (that pause is
  // what the sysop sees), so this one test waits for it.
  EXPECT_EQ(ExitCode(std::chrono::seconds(8)), 0);
  EXPECT_GE(Clock::now() - key_sent, std::chrono::milliseconds(2900));
  EXPECT_TRUE(ScreenHolds("  Returning you to the DOS command line prompt in 3 seconds."));

  // The mode it found is back.
  ASSERT_EQ(tcgetattr(master_, &mode), 0);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace kw
