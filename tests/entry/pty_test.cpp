// The real kelwick program on a pseudo-terminal: what it draws there, read
// back through our own ANSI interpreter, is the usage screen; a key ends it
// with exit code 0 and the terminal's mode put back.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <string>

#include "tests/harness/pty_program.h"

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;

TEST(KelwickOnPty, ShowsTheUsageScreenAndEndsAfterOneKeyAndThreeSeconds) {
  PtyProgram program({KELWICK_BINARY, {}, ""});
  ASSERT_TRUE(program.WaitFor("  Press any key to carry onward", std::chrono::seconds(5)))
      << program.screen().Picture();
  const LocalScreen& screen = program.screen();
  EXPECT_EQ(program.Row(2), "  You are using KELWICK.EXE v4.30.");
  EXPECT_EQ(program.Row(4), "  KHOUSE4 ERROR:  Invalid command line usage!");
  EXPECT_EQ(program.Row(18), "  KHOUSE4 /N1 /GC:\\INTERNET\\LORD");
  EXPECT_EQ(program.Row(23), "  Press any key to carry onward");
  // Colours as the PC shows them: light cyan, light red, yellow.
  EXPECT_EQ(screen.RowAttributes(2).substr(4, 2), "0B");
  EXPECT_EQ(screen.RowAttributes(4).substr(4, 2), "0C");
  EXPECT_EQ(screen.RowAttributes(23).substr(4, 2), "0E");

  // While it waits the terminal is raw: no echo, no line editing.
  termios mode{};
  ASSERT_EQ(tcgetattr(program.controller(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);

  program.Type("x");
  const auto key_sent = Clock::now();
  // The real program pauses three real seconds after the key (that pause is
  // what the sysop sees), so this one test waits for it.
  EXPECT_EQ(program.ExitCode(std::chrono::seconds(8)), 0);
  EXPECT_GE(Clock::now() - key_sent, std::chrono::milliseconds(2900));
  EXPECT_TRUE(program.ScreenHolds("  Returning you to the DOS command line prompt in 3 seconds."));

  // The mode it found is back.
  ASSERT_EQ(tcgetattr(program.controller(), &mode), 0);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace kw
