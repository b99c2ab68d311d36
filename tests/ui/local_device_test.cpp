// LocalDevice: the console on the local screen with a scripted keyboard in
// virtual time.
#include <gtest/gtest.h>

#include <csignal>

#include "console/console.h"
#include "platform/end_steps.h"
#include "platform/signals.h"
#include "tests/harness/harness.h"
#include "ui/local_device.h"

namespace kw {
namespace {

// The local screen and a scripted keyboard in virtual time.
struct LocalDeviceTest : ::testing::Test {
  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  LocalScreen screen;
  // Members are constructed in declaration order, so the clock, terminal and screen must stay
  // above the device built from them.
  LocalDevice device{screen, &terminal, clock};
};

TEST_F(LocalDeviceTest, WritesOnTheScreenAndReadsTheKeyboard) {
  Console console(device);
  console.SetBacktickCodesOn(true);
  console.WriteColorLine("`$Yellow `9blue");
  console.WriteColor("~X05~Y03x");
  EXPECT_EQ(screen.RowText(1).substr(0, 11), "Yellow blue");
  // Two hex digits per cell: seven cells of 0E cover "Yellow " and its blank, then 09 colors the
  // b.
  EXPECT_EQ(screen.RowAttributes(1).substr(0, 16), "0E0E0E0E0E0E0E09");
  EXPECT_EQ(screen.RowText(3).substr(4, 1), "x");

  // All three keys fall due at 2000 ms; the wait passes over n and the extended key, then returns
  // q in upper case.
  terminal.AddKey('n', 2000);
  terminal.AddExtendedKey(72, 2000);
  terminal.AddKey('q', 2000);
  EXPECT_EQ(console.GetKeyFrom("Q"), 'Q');
  EXPECT_EQ(clock.MonotonicMs(), 2000);
  EXPECT_EQ(terminal.presented().RowText(1).substr(0, 6), "Yellow");

  console.Pause(500);
  EXPECT_EQ(clock.slept_ms(), 500);
}

TEST_F(LocalDeviceTest, KeyWaitEndsTheRunWhenTheProgramIsAskedToStop) {
  terminal.AddKey('k', 600000);  // a key ten minutes on, should the wait go on
  // The handler must be in place before the raise, since SIGTERM's default action would kill the
  // test process.
  TerminationSignals signals;
  raise(SIGTERM);
  try {
    device.ReadKey();
    ADD_FAILURE() << "the wait went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 1);
  }
}

TEST_F(LocalDeviceTest, MorePromptOnTheLocalScreen) {
  Console console(device);
  terminal.AddKey(' ', 100);
  device.Color(11, 4);
  device.Write("abc");
  console.MorePrompt();
  EXPECT_EQ(screen.RowText(1).substr(0, 15), "abc            ");
  EXPECT_EQ(screen.CursorColumn(), 4);
  EXPECT_EQ(device.CurrentForeground(), 11);
  EXPECT_EQ(device.CurrentBackground(), 4);
  // The screen has already lost the prompt, but the terminal still holds the picture last
  // presented during the key wait.
  EXPECT_EQ(terminal.presented().RowText(1).substr(0, 11), "abc  <MORE>");
}

}  // namespace
}  // namespace kw
