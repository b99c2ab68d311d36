// The real terminal and the signal handling, in a child process on a
// pseudo-terminal (the terminal always uses descriptors 0 and 1).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/system.h"

namespace kw {
namespace {

// Reads what the child writes until it closes the terminal; bounded by a
// timeout so a hung child fails the test instead of hanging it.
std::string ReadUntilClosed(int controller) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd readable{controller, POLLIN, 0};
    if (poll(&readable, 1, 5000) <= 0) break;
    ssize_t count = read(controller, buffer, sizeof buffer);
    if (count <= 0) break;  // EIO once the child's side is closed
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

// A child on a new pseudo-terminal (our end in `controller`), in the C
// locale, so the terminal's bytes are code page 437 as drawn.
pid_t ForkOnTerminalInTheCLocale(int& controller) {
  const pid_t child = forkpty(&controller, nullptr, nullptr, nullptr);
  if (child == 0) {
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
  }
  return child;
}

TEST(SystemTerminal, DrawsInRawModeAndRestoresTheMode) {
  int controller = -1;
  pid_t child = ForkOnTerminalInTheCLocale(controller);
  ASSERT_GE(child, 0);
  if (child == 0) {
    termios before{};
    tcgetattr(0, &before);
    int status = 0;
    {
      auto terminal = MakeSystemTerminal(true);
      termios during{};
      tcgetattr(0, &during);
      if (!terminal->Attached() || (during.c_lflag & (ECHO | ICANON))) status |= 1;
      LocalScreen screen;
      screen.Render("\x1b[3;5H\x1b[;1;32mHello \xFE");
      terminal->Present(screen);
      // Dropped on a terminal: only a detached one reports to standard error.
      terminal->ReportToSysop("not shown");
      terminal->Restore();
      termios after{};
      tcgetattr(0, &after);
      if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag) status |= 2;
    }
    _exit(status);
  }
  std::string output = ReadUntilClosed(controller);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not raw while attached, 2: mode not restored";
  LocalScreen replay;
  replay.Render(output);
  EXPECT_EQ(replay.RowText(3).substr(4, 7), "Hello \xFE");
  EXPECT_EQ(replay.At(5, 3).attribute, 0x0A);
  EXPECT_EQ(output.find("not shown"), std::string::npos);
  close(controller);
}

// On a terminal whose standard error goes to a log (as boards keep one),
// the sysop's messages go to the log as well.
TEST(SystemTerminal, ReportsReachStandardErrorThatIsALog) {
  int log[2];
  ASSERT_EQ(pipe(log), 0);
  int controller = -1;
  pid_t child = forkpty(&controller, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(log[1], 2);
    close(log[0]);
    close(log[1]);
    auto terminal = MakeSystemTerminal(true);
    terminal->ReportToSysop("for the log");
    _exit(terminal->Attached() ? 0 : 1);
  }
  close(log[1]);
  std::string errors = ReadUntilClosed(log[0]);
  ReadUntilClosed(controller);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(errors, "for the log\n");
  close(log[0]);
  close(controller);
}

TEST(SystemTerminal, DetachedWhenNotATerminal) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(pipe_ends[1], 2);
    auto terminal = MakeSystemTerminal(true);
    terminal->ReportToSysop("for the sysop");
    // A start-up error as the door shows it: the log gets plain UTF-8.
    terminal->ReportToSysop("\a\a\xFE ERROR: Unable to open file 'node.cfg'!");
    _exit(terminal->Attached() || terminal->InputFd() != -1 ? 1 : 0);
  }
  close(pipe_ends[1]);
  std::string errors = ReadUntilClosed(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(errors, "for the sysop\n\xE2\x96\xA0 ERROR: Unable to open file 'node.cfg'!\n");
  close(pipe_ends[0]);
}

// The alternate screen: switched to with the first picture only, its note
// kept for the crash handler, and left before anything else is written to
// the terminal (a caller's bytes after Detach, the messages the screen
// showed, which follow in the terminal's encoding).
TEST(SystemTerminal, DrawsOnTheAlternateScreenOnlyAndLeavesItBeforeAnythingElse) {
  const struct {
    const char* name;
    bool draws;
  } cases[] = {{"a picture drawn", true}, {"nothing drawn", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int controller = -1;
    pid_t child = ForkOnTerminalInTheCLocale(controller);
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      AlternateScreenNote note = 0;
      auto terminal = MakeSystemTerminal(true, &note);
      terminal->ReportToSysop("\a\xFE held");
      if (note != 0) status |= 1;
      LocalScreen screen;
      screen.PutText("picture");
      if (c.draws) terminal->Present(screen);
      if (note != (c.draws ? 1 : 0)) status |= 2;
      terminal->Detach();
      if (note != 0) status |= 4;
      terminal->Present(screen);  // a detached terminal draws no more
      ssize_t ignored = write(1, "caller", 6);
      (void)ignored;
      _exit(status);
    }
    const std::string output = ReadUntilClosed(controller);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: noted before drawing, 2: not noted, 4: noted after";
    if (c.draws) {
      const size_t left = output.find("\x1b[?1049l");
      EXPECT_EQ(output.find("\x1b[?1049h"), 0u) << output;
      EXPECT_LT(output.find("picture"), left);
      EXPECT_EQ(output.substr(left), "\x1b[?1049l\xFE held\r\ncaller") << output;
      EXPECT_EQ(output.find("picture", left), std::string::npos);
    } else {
      // Nothing drawn, nothing to put back: not even a colour reset.
      EXPECT_EQ(output, "\xFE held\r\ncaller");
    }
    close(controller);
  }
}

// A terminal that takes nothing more (nobody reads it): SIGTERM cuts the
// blocked picture short, and the way out (the way back from the alternate
// screen, the held messages) writes only what the terminal takes at once, so
// the run ends instead of waiting on the terminal for ever. The child needs
// a moment of real time to fill the terminal's buffer before the signal.
TEST(SystemTerminal, ATerminalThatTakesNothingMoreDoesNotHoldTheWayOut) {
  int controller = -1;
  pid_t child = ForkOnTerminalInTheCLocale(controller);
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminationSignals signals;
    auto terminal = MakeSystemTerminal(true);
    terminal->ReportToSysop("held");
    LocalScreen pictures[2];
    for (int row = 1; row <= LocalScreen::kRows; ++row)
      for (int column = 1; column <= LocalScreen::kColumns; ++column)
        pictures[1].Set(column, row, Cell{'x', 0x1F});
    for (int frame = 0; !TerminationRequested(); ++frame) terminal->Present(pictures[frame % 2]);
    terminal->Restore();
    terminal->WriteHeldReports();
    _exit(0);
  }
  usleep(100 * 1000);
  kill(child, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int waited_ms = 0; waited_ms < 2000 && ended == 0; waited_ms += 10) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(10 * 1000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_EQ(ended, child) << "the way out waited on the terminal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(controller);
}

// An exception that escapes the program's entry still passes the way out:
// the sysop's screen back, then the held message, then the exception goes on.
TEST(SystemTerminal, AnEscapingExceptionLeavesTheAlternateScreenFirst) {
  int controller = -1;
  pid_t child = ForkOnTerminalInTheCLocale(controller);
  ASSERT_GE(child, 0);
  if (child == 0) {
    char name[] = "program";
    char* argv[] = {name, nullptr};
    try {
      RunSystemProgram(1, argv, [](Services& services) -> int {
        LocalScreen screen;
        screen.PutText("picture");
        services.terminal->Present(screen);
        services.terminal->ReportToSysop("held");
        throw std::runtime_error("escaping");
      });
    } catch (const std::runtime_error&) {
      _exit(3);
    }
    _exit(0);
  }
  const std::string output = ReadUntilClosed(controller);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(output.find("\x1b[?1049h"), 0u) << output;
  const size_t left = output.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << output;
  EXPECT_EQ(output.substr(left), "\x1b[?1049lheld\r\n");
  close(controller);
}

TEST(TerminationSignals, TermAndHupAreNotedAndWakeAWait) {
  EXPECT_FALSE(TerminationRequested());
  EXPECT_EQ(TerminationSignalFd(), -1);
  {
    TerminationSignals signals;
    ASSERT_GE(TerminationSignalFd(), 0);
    raise(SIGPIPE);  // ignored: the process lives on
    EXPECT_FALSE(TerminationRequested());
    raise(SIGTERM);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(TerminationSignalNumber(), SIGTERM);
    pollfd readable{TerminationSignalFd(), POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 0), 1);
  }
  EXPECT_FALSE(TerminationRequested());
  {
    TerminationSignals signals;
    raise(SIGHUP);
    EXPECT_EQ(TerminationSignalNumber(), SIGHUP);
  }
}

// The real program's handlers give way to "ignored" when its run is over, so
// a board's SIGTERM or SIGHUP while the process winds down (after the end
// steps saved everything) leaves its exit code alone.
TEST(TerminationSignals, AfterTheRunTheBoardsSignalsAreIgnored) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    { TerminationSignals signals(TerminationSignals::Afterwards::kIgnore); }
    raise(SIGTERM);
    raise(SIGHUP);
    _exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace kw
