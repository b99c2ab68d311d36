// The caller's character set: the switch, the node configuration file's
// line, and the probe that asks the terminal, on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "door/start.h"
#include "tests/door_start/start_fixture.h"

namespace kw {
namespace {

using Choice = CharacterSetChoice;

// The bytes E2 A3 BF are one character in UTF-8 but three in code page 437. Written from column 1
// they leave the cursor at column 2 or column 4, and ESC[6n makes the terminal report which. The
// closing return and ESC[K wipe the test character off the line again.
constexpr const char* kProbe = "\r\xE2\xA3\xBF\x1b[6n\r\x1b[K";

TEST(CharacterSetSetting, SwitchAndNodeConfigurationLine) {
  const struct {
    const char* value;
    Choice choice;
  } cases[] = {
      {"437", Choice::kCp437},   {"cp437", Choice::kCp437}, {"UTF8", Choice::kUtf8},
      {" utf-8 ", Choice::kUtf8}, {"Auto", Choice::kAutomatic}, {"", Choice::kAutomatic},
      {"latin1", Choice::kAutomatic},  // names none: the default stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DoorInfo by_switch;
    // A dash and a lower-case e here, /E in the tests below: both spellings have to reach the same
    // field.
    ReadCommandLine({"/N1", std::string("-e") + c.value}, by_switch);
    EXPECT_EQ(by_switch.CallerCharacterSet, c.choice);
    DoorInfo by_file;
    ASSERT_EQ(ParseNodeConfig("DOORSYS\n/bbs/n1\nQ\nS\nTELNET\n\n\n\n\n0\n" + std::string(c.value) + "\n",
                              by_file),
              ReadResult::kRead);
    EXPECT_EQ(by_file.CallerCharacterSet, c.choice);
  }
  DoorInfo switch_wins;
  switch_wins.CallerCharacterSet = Choice::kCp437;
  ParseNodeConfig("DOORSYS\n/bbs/n1\nQ\nS\nTELNET\n\n\n\n\n0\nUTF8\n", switch_wins);
  EXPECT_EQ(switch_wins.CallerCharacterSet, Choice::kCp437);
  DoorInfo ten_lines;
  ParseNodeConfig("DOORSYS\n/bbs/n1\nQ\nS\nTELNET\n\n\n\n\n0\n", ten_lines);
  EXPECT_EQ(ten_lines.CallerCharacterSet, Choice::kAutomatic);
}

struct Input {
  std::string bytes;
  int64_t at_ms;
};

struct ProbeCase {
  const char* name;
  std::vector<Input> inputs;
  CharacterSet chosen;
  int64_t probe_ends_ms;  // virtual time when DoorStart returns
  std::string keys;       // the caller's keys read afterwards, in order
};

TEST(CharacterSetProbe, Outcomes) {
  // A reply reads ESC[row;columnR. Column 2 chooses UTF-8; any other outcome here falls back to
  // code page 437. Silence costs the full 1500 ms, while a malformed reply ends the wait when it
  // arrives, at 100. The late reply comes at 2000, after the wait, and must still be removed so
  // that k at 2500 is the first key read.
  const ProbeCase cases[] = {
      {"column 2", {{"\x1b[1;2R", 0}}, CharacterSet::kUtf8, 0, ""},
      {"column 4", {{"\x1b[1;4R", 0}}, CharacterSet::kCp437, 0, ""},
      {"no reply", {}, CharacterSet::kCp437, 1500, ""},
      {"reply split over two reads", {{"\x1b[24", 100}, {";2R", 300}}, CharacterSet::kUtf8, 300, ""},
      {"reply after the time-out is swallowed later",
       {{"\x1b[1;2R", 2000}, {"k", 2500}}, CharacterSet::kCp437, 1500, "k"},
      {"keys before and after the reply, one read",
       {{"ab\x1b[1;2Rcd", 50}}, CharacterSet::kUtf8, 50, "abcd"},
      {"keys before and after the reply, reads apart",
       {{"x", 0}, {"\x1b[1;4R", 400}, {"y\x1b[A", 400}}, CharacterSet::kCp437, 400, "xy^"},
      {"garbage numbers", {{"\x1b[1;2;7R", 100}}, CharacterSet::kCp437, 100, ""},
      {"a column past the screen", {{"\x1b[1;99999999R", 100}}, CharacterSet::kCp437, 100, ""},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartFixture f({"/N1", "/G/bbs/lord", "/Z30"});
    // The probe runs inside Start, so the input has to be scripted beforehand; the fixture calls
    // this as the connection opens.
    f.script_caller = [&](ScriptedConnection& caller) {
      for (const Input& input : c.inputs) caller.AddInput(input.bytes, input.at_ms);
    };
    ASSERT_EQ(f.Start(), std::nullopt);
    ASSERT_NE(f.caller, nullptr);
    EXPECT_EQ(f.caller->character_set(), c.chosen);
    // Checked before the keys are read, because waiting for a key such as the k due at 2500 moves
    // the virtual clock on.
    EXPECT_EQ(f.clock.MonotonicMs(), c.probe_ends_ms);
    ASSERT_FALSE(f.caller->writes().empty());
    EXPECT_EQ(f.caller->writes().front(), kProbe);  // one write, then the wait for its reply
    EXPECT_EQ(f.screen.Picture().find('\xE2'), std::string::npos);  // not on the local screen
    std::string keys;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const Key key = f.door->DoorReadKey();
      // ESC[A arrives as the Up key and is noted as ^, which shows that the probe leaves other
      // escape sequences whole.
      keys += key == keys::kUp ? '^' : static_cast<char>(key.character());
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(f.door->DoorKeyPending());  // nothing of the reply is left over
  }
}

TEST(CharacterSetProbe, ChosenSetsSendNoProbe) {
  for (const char* value : {"/E437", "/EUTF8"}) {
    SCOPED_TRACE(value);
    StartFixture f({"/N1", "/G/bbs/lord", "/Z30", value});
    ASSERT_EQ(f.Start(), std::nullopt);
    ASSERT_NE(f.caller, nullptr);
    f.door->DoorWrite("\xFE");
    f.door->FlushOutput();
    EXPECT_EQ(f.clock.MonotonicMs(), 0);
    // FE is the black square in code page 437, and E2 96 A0 is the same square in UTF-8. The
    // std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(f.caller->Output(), value == std::string("/E437") ? "\xFE" : "\xE2\x96\xA0");
  }
}

TEST(CharacterSetProbe, Utf8CallerGetsPicturesConvertedAndTheLocalScreenItsBytes) {
  StartFixture f({"/N1", "/G/bbs/lord", "/Z30", "/EUTF8"});
  ASSERT_EQ(f.Start(), std::nullopt);
  // The first three bytes and B3 are line-drawing characters, which become three UTF-8 bytes
  // apiece; the colour sequence passes unchanged. Ctrl-Z (1A) ends the picture, so the SAUCE text
  // behind it must not reach the caller.
  f.directory.Write("pic.ans", "\xDA\xC4\xBF\x1b[1;33m\xB3\r\n\x1a SAUCE \xFF");
  f.door->DoorShowFile("pic.ans");
  f.door->FlushOutput();
  EXPECT_EQ(f.caller->Output(), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\x1b[1;33m\xE2\x94\x82\r\n");
  EXPECT_TRUE(f.ScreenShows("\xDA\xC4\xBF\xB3"));
}

TEST(CharacterSetProbe, LocalModeAsksNothing) {
  StartFixture f({"/M"}, TerminalMode::kAttached);
  ASSERT_EQ(f.Start(), std::nullopt);
  EXPECT_EQ(f.caller, nullptr);
  EXPECT_EQ(f.clock.MonotonicMs(), 0);
}

}  // namespace
}  // namespace kw
