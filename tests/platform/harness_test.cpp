// The harness is what every in-process test stands on; its clock and its
// scripted sources get a few checks of their own.
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <tuple>

#include "ui/local_keys.h"

namespace kw {
namespace {

TEST(VirtualClock, CalendarFollowsVirtualTimeAcrossMidnight) {
  VirtualClock clock;
  clock.Advance(500);
  clock.SetCalendar(2024, 2, 28, 23, 59, 58);  // a Wednesday
  CalendarTime t = clock.Now();
  EXPECT_EQ(t.weekday, 3);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.hundredths, 0);
  clock.SleepMs(2750);
  t = clock.Now();
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);  // leap day
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 75);
  EXPECT_EQ(clock.MonotonicMs(), 3250);
  EXPECT_EQ(clock.slept_ms(), 2750);
}

TEST(VirtualClock, CalendarAgreesWithTheCLibrary) {
  VirtualClock clock;
  clock.SetCalendar(1980, 1, 1, 0, 0, 0);
  const int64_t step_ms = (7 * 86400 + 3661) * int64_t{1000} + 370;  // a week and a bit
  for (int i = 0; i < 6500; ++i, clock.Advance(step_ms)) {
    const CalendarTime t = clock.Now();
    const time_t moment = static_cast<time_t>(315532800 + clock.MonotonicMs() / 1000);
    tm fields{};
    gmtime_r(&moment, &fields);
    const CalendarTime expected = CalendarFromTm(fields, static_cast<int>(clock.MonotonicMs() % 1000 / 10));
    ASSERT_EQ(std::tie(t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second, t.hundredths),
              std::tie(expected.year, expected.month, expected.day, expected.weekday, expected.hour,
                       expected.minute, expected.second, expected.hundredths))
        << "at " << moment;
  }
}

TEST(VirtualClock, WaitEndsAtTheEarliestInputOfTheWaitedSources) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  ScriptedTerminal keyboard(clock, TerminalMode::kAttached);
  caller.AddInput("a", 3000);
  keyboard.AddKey('k', 1200);

  int only_caller[] = {caller.InputFd(), -1, 7};  // real descriptors are ignored
  clock.WaitForInput(only_caller, 10000);
  EXPECT_EQ(clock.MonotonicMs(), 3000);  // the keyboard was not waited on

  clock.WaitForInput(only_caller, 10000);  // input already readable: no time passes
  EXPECT_EQ(clock.MonotonicMs(), 3000);
  EXPECT_EQ(keyboard.PollKey(clock.MonotonicMs()), (LocalKey{'k', 0}));
  EXPECT_EQ(caller.ReadByte(), 'a');

  int both[] = {caller.InputFd(), keyboard.InputFd()};
  clock.WaitForInput(both, 1000);  // nothing more scripted: the timeout
  EXPECT_EQ(clock.MonotonicMs(), 4000);

  ScriptedTerminal detached(clock, TerminalMode::kDetached);
  EXPECT_EQ(detached.InputFd(), -1);
}

// A key wait that outlives its script fails at once in real time, naming
// what it waited on, instead of running on in virtual time until the test's
// time limit; a wait for input still to come is no such wait.
TEST(VirtualClock, AWaitThatOutlivesTheScriptFailsNamingIt) {
  VirtualClock clock;
  ScriptedTerminal keyboard(clock, TerminalMode::kAttached);
  keyboard.AddKey('k', 2 * VirtualClock::kScriptRunOutMs);
  EXPECT_EQ(WaitLocalKey(&keyboard, clock), Key::Character('k'));
  try {
    WaitLocalKey(&keyboard, clock);
    ADD_FAILURE() << "the wait returned";
  } catch (const std::logic_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("scripted input ran out: a wait for input (timeout 60000 ms"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("on the local terminal's scripted keys, with nothing more"),
              std::string::npos)
        << message;
  }
  EXPECT_LE(clock.MonotonicMs(), 3 * VirtualClock::kScriptRunOutMs + 60000);
}

TEST(ScriptedRandom, ScriptedValuesThenAFixedGenerator) {
  ScriptedRandom random({2, 0});
  EXPECT_EQ(random.Random(3), 2);
  EXPECT_EQ(random.Random(0), 0);  // n of 0 consumes nothing
  EXPECT_EQ(random.Random(5), 0);
  int32_t value = random.Random(10);
  EXPECT_GE(value, 0);
  EXPECT_LT(value, 10);
  EXPECT_EQ(random.asked(), (std::vector<int32_t>{3, 0, 5, 10}));
  random.Add(4);
  EXPECT_THROW(random.Random(4), std::logic_error);  // a script that cannot happen
}

}  // namespace
}  // namespace kw
