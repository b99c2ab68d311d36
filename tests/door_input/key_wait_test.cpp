// Key waits: the countdown and time limit, the sysop's time keys, the
// inactivity limit, key decoding from both sides and the lost caller.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/door_input/input_fixture.h"

namespace kw {
namespace {

constexpr uint8_t kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
const std::string kExpired = "( *** User Time limit Has Expired *** )";

std::string Countdown(const LocalScreen& screen, int row = 25) {
  std::string text = screen.RowText(row).substr(73);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Countdown, ShowsMinutesAndSecondsLeft) {
  struct Case {
    int64_t at_ms;
    const char* shown;
    int minutes_left;
  } cases[] = {
      {0, "30:00", 30},      {1000, "29:59", 30},   {59000, "29:01", 30},
      {60000, "29:00", 29},  {70000, "28:50", 29},  {1799000, "0:01", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    InputFixture f;
    f.clock.Advance(c.at_ms);
    f.door->StatusLine();
    EXPECT_EQ(Countdown(f.screen), c.shown);
    EXPECT_EQ(f.door->MinutesLeft(), c.minutes_left);
  }
}

TEST(Countdown, CrossesMidnightWithoutAJump) {
  InputFixture f;
  f.clock.SetCalendar(2000, 1, 1, 23, 58, 30);
  f.info().StartTime = {23, 58, 30};
  int previous = 30 * 60 + 1;
  for (int second = 0; second <= 240; ++second) {
    f.door->StatusLine();
    std::string shown = Countdown(f.screen);
    size_t colon = shown.find(':');
    int left = std::stoi(shown.substr(0, colon)) * 60 + std::stoi(shown.substr(colon + 1));
    ASSERT_EQ(left, previous - 1) << "at " << second << " s: " << shown;
    previous = left;
    f.clock.Advance(1000);
  }
  EXPECT_EQ(f.door->MinutesLeft(), 26);  // 00:02:31, four whole minutes gone
}

TEST(TimeKeys, F7AddsFiveMinutesAtOnce) {
  InputFixture f;
  f.terminal.AddExtendedKey(kF7, 70000);
  f.caller->AddInput("x", 71500);
  EXPECT_EQ(f.ReadKey().key, Char('x'));
  EXPECT_EQ(f.door->MinutesLeft(), 34);
  EXPECT_EQ(Countdown(f.screen), "33:49");
}

TEST(TimeKeys, F8TakesFiveMinutesOrEndsTheVisit) {
  {
    SCOPED_TRACE("8 minutes: 7 is not below 5");
    InputFixture f;
    f.info().StartMinutes = 8;
    f.terminal.AddExtendedKey(kF8);
    f.caller->AddInput("x", 500);
    EXPECT_EQ(f.ReadKey().key, Char('x'));
    EXPECT_EQ(f.door->MinutesLeft(), 3);
  }
  {
    SCOPED_TRACE("5 minutes: 4 is below 5");
    InputFixture f;
    f.info().StartMinutes = 5;
    f.terminal.AddExtendedKey(kF8);
    EXPECT_EQ(f.ReadKey().exit_code, 1);
    EXPECT_NE(f.Sent().find(kExpired + "\n\r"), std::string::npos);
    EXPECT_EQ(f.info().StartMinutes, 0);
    EXPECT_EQ(f.door->time_limit().Adjust(), 0);
  }
}

TEST(TimeKeys, TimeUsedUpEndsTheVisitAtTheNextRefresh) {
  InputFixture f;
  f.info().StartMinutes = 8;
  f.terminal.AddExtendedKey(kF8, 240000);  // 4 minutes left, 7 is not below 5: -1 left
  KeyOutcome outcome = f.ReadKey();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(f.Sent().find(kExpired), std::string::npos);
  EXPECT_GT(f.clock.MonotonicMs(), 240000);
  EXPECT_LE(f.clock.MonotonicMs(), 241000);
}

TEST(TimeKeys, F10EndsTheVisitWithTheSysopsMessage) {
  InputFixture f;
  f.terminal.AddExtendedKey(kF10);
  EXPECT_EQ(f.ReadKey().exit_code, 1);
  EXPECT_NE(f.Sent().find("Sorry, the SYSOP has terminated Kelwick's House v4.30!\n\r"),
            std::string::npos);
}

TEST(Inactivity, FourMinutesAndSomeSecondsAreAllowed) {
  InputFixture f;
  f.caller->AddInput("k", 4 * 60000 + 59000);
  EXPECT_EQ(f.ReadKey().key, Char('k'));
}

TEST(Inactivity, FiveMinutesIdleEndTheVisit) {
  InputFixture f;
  f.caller->AddInput("k", 5 * 60000 + 1000);
  KeyOutcome outcome = f.ReadKey();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(f.clock.MonotonicMs(), 5 * 60000 + 2000);  // ended at 5:00, then the 2 s pause
  std::string sent = f.Sent();
  EXPECT_NE(sent.find("User KeyBoard Input Time Has Been Exceeded!!!"), std::string::npos);
  EXPECT_NE(sent.find("Exiting Program!"), std::string::npos);
}

TEST(Inactivity, ChatIsNeverEndedByIt) {
  InputFixture f;
  f.terminal.AddExtendedKey(kF5);
  f.terminal.AddKey('\x18', 10 * 60000);  // the sysop leaves after ten idle minutes
  f.caller->AddInput("q", 10 * 60000 + 500);
  EXPECT_EQ(f.ReadKey().key, Char('q'));
  EXPECT_FALSE(f.door->chat().Active());
}

TEST(KeyWait, WakesOncePerSecondAndNoMore) {
  InputFixture f;
  f.caller->AddInput("k", 10000);
  EXPECT_EQ(f.ReadKey().key, Char('k'));
  EXPECT_LE(f.clock.wait_calls(), 11);
  EXPECT_GE(f.clock.wait_calls(), 10);
}

TEST(KeyWait, CallersKeyGoesFirst) {
  InputFixture f;
  f.terminal.AddKey('l');
  f.caller->AddInput("r");
  ASSERT_TRUE(f.door->DoorKeyPending());
  EXPECT_TRUE(f.door->LastKeyRemote());
  EXPECT_FALSE(f.door->LastKeyLocal());
  EXPECT_EQ(f.ReadKey().key, Char('r'));
  EXPECT_EQ(f.ReadKey().key, Char('l'));
  EXPECT_TRUE(f.door->LastKeyLocal());
}

TEST(KeyWait, LocalModeIgnoresTheConnection) {
  InputFixture f(CallerMode::kLocal);
  f.terminal.AddKey('l', 2000);
  EXPECT_EQ(f.ReadKey().key, Char('l'));
}

TEST(RemoteKeys, EscapeSequences) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // one read each, half a second apart
    std::optional<Key> key;           // nullopt: nothing comes back, the next key does
  } cases[] = {
      {"up", {"\x1b[A"}, keys::kUp},
      {"down", {"\x1b[B"}, keys::kDown},
      {"right", {"\x1b[C"}, keys::kRight},
      {"left", {"\x1b[D"}, keys::kLeft},
      {"SS3 up", {"\x1bOA"}, keys::kUp},
      {"Ctrl-Up", {"\x1b[1;5A"}, keys::kUp},
      {"split over three reads", {"\x1b", "[", "A"}, keys::kUp},
      {"Home is no H", {"\x1b[H"}, std::nullopt},
      {"SS3 Home is no H", {"\x1bOH"}, std::nullopt},
      {"F2 is no Q", {"\x1bOQ"}, std::nullopt},
      {"ESC[1~ is no 1", {"\x1b[1~"}, std::nullopt},
      {"F5 is no 1", {"\x1b[1", "5~"}, std::nullopt},
      {"device attributes are no keys", {"\x1b[?1;", "2c"}, std::nullopt},
      {"a late reply to the probe is no key", {"\x1b[12;4R"}, std::nullopt},
      {"ESC ESC: the second starts the sequence", {"\x1b\x1b[", "B"}, keys::kDown},
      {"NUL is dropped", {std::string("\0", 1)}, std::nullopt},
      {"plain key", {"y"}, Char('y')},
      {"Ctrl-X stays a character", {"\x18"}, Char('\x18')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFixture f;
    int64_t at = 0;
    for (const std::string& chunk : c.chunks) {
      f.caller->AddInput(chunk, at);
      at += 500;
    }
    f.caller->AddInput("z", 5000);
    EXPECT_EQ(f.ReadKey().key, c.key.value_or(Char('z')));
  }
}

TEST(RemoteKeys, AnEscapeNothingFollowsIsDroppedAndTheNextKeyCounts) {
  InputFixture f;
  f.caller->AddInput("\x1b", 0);
  f.caller->AddInput("h", 3000);
  EXPECT_EQ(f.ReadKey().key, Char('h'));
  EXPECT_LE(f.clock.wait_calls(), 6);  // waits until the ESC is dropped and the key comes, no spin
}

TEST(RemoteKeys, AnUnfinishedSequenceDoesNotHoldTheSysopsKeys) {
  InputFixture f;
  f.caller->AddInput("\x1b", 0);
  f.terminal.AddKey('l', 0);
  f.caller->AddInput("[A", 600);
  EXPECT_EQ(f.ReadKey().key, Char('l'));
  EXPECT_EQ(f.ReadKey().key, keys::kUp);
}

TEST(LocalKeys, DecodedKeys) {
  struct Case {
    const char* name;
    LocalKey key;
    std::optional<Key> returned;  // nullopt: nothing comes back, the next key does
  } cases[] = {
      {"letter", {'a', 0}, Char('a')},
      {"ESC is never returned", {27, 1}, std::nullopt},
      {"up", {0, 72}, keys::kUp},
      {"down", {0, 80}, keys::kDown},
      {"right", {0, 77}, keys::kRight},
      {"left", {0, 75}, keys::kLeft},
      {"F6 does nothing", {0, kF6}, std::nullopt},
      {"F9 does nothing", {0, kF9}, std::nullopt},
      {"Alt+X does nothing", {0, 45}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFixture f;
    f.terminal.AddKey(c.key);
    f.terminal.AddKey('z', 1000);
    EXPECT_EQ(f.ReadKey().key, c.returned.value_or(Char('z')));
  }
}

TEST(LostCaller, HangUpEndsTheNextWaitAtOnce) {
  InputFixture f;
  f.caller->AddInput("q");
  f.caller->HangUpAt(3000);
  EXPECT_EQ(f.ReadKey().key, Char('q'));  // a key typed before the hang-up still counts
  KeyOutcome outcome = f.ReadKey();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_LT(f.clock.MonotonicMs(), 4000);  // no inactivity wait, no 2 s pause
}

TEST(LostCaller, KeysReadTogetherWithTheEndOfFileStillCount) {
  InputFixture f;
  f.caller->AddInput("ab");
  f.caller->HangUpAt(0);
  EXPECT_EQ(f.ReadKey().key, Char('a'));
  EXPECT_EQ(f.ReadKey().key, Char('b'));
  EXPECT_EQ(f.ReadKey().exit_code, 1);
}

TEST(LostCaller, WriteErrorEndsTheNextWait) {
  InputFixture f;
  f.caller->FailWrites();
  f.door->DoorWrite("hello");
  EXPECT_EQ(f.ReadKey().exit_code, 1);
  EXPECT_EQ(f.clock.MonotonicMs(), 0);
}

TEST(Pause, KeepsKeysAndSkipsTheWaitWithoutCarrier) {
  {
    InputFixture f;
    f.caller->AddInput("k", 100);
    f.door->DoorPause(1500);
    EXPECT_EQ(f.clock.slept_ms(), 1500);
    EXPECT_EQ(f.ReadKey().key, Char('k'));
  }
  {
    InputFixture f;
    f.caller->HangUpAt(0);
    f.door->DoorPause(1500);
    EXPECT_EQ(f.clock.slept_ms(), 0);
  }
}

// The soak test's pause cap shortens a pause and never lengthens one.
TEST(Pause, TestOnlyCapShortensPauses) {
  struct Case {
    int64_t cap_ms;
    int pause_ms;
    int64_t slept_ms;
  } cases[] = {{-1, 1500, 1500}, {0, 1500, 0}, {20, 1500, 20}, {20, 5, 5}};
  for (const Case& c : cases) {
    InputFixture f;
    f.services.test_pause_cap_ms = c.cap_ms;
    f.door->DoorPause(c.pause_ms);
    EXPECT_EQ(f.clock.slept_ms(), c.slept_ms) << "cap " << c.cap_ms << ", pause " << c.pause_ms;
  }
}

TEST(Pause, TestOnlyCapFromItsVariable) {
  EXPECT_EQ(TestPauseCapMs(nullptr), -1);
  EXPECT_EQ(TestPauseCapMs(""), -1);
  EXPECT_EQ(TestPauseCapMs("25"), 25);
  EXPECT_EQ(TestPauseCapMs("0"), 0);
  EXPECT_EQ(TestPauseCapMs("-3"), -1);
  EXPECT_EQ(TestPauseCapMs("10ms"), -1);
}

}  // namespace
}  // namespace kw
