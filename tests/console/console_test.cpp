#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/door_output/door_fixture.h"

namespace kw {
namespace {

const std::string kEsc = "\x1b";

Key Char(char c) { return Key::Character(static_cast<uint8_t>(c)); }

// Logs every device call, so a test sees how a text was cut into writes.
class RecordingDevice final : public ConsoleDevice {
 public:
  std::vector<std::string> calls;
  std::deque<Key> keys;
  int row = 3;

  void Write(std::string_view text) override { calls.push_back("W:" + std::string(text)); }
  void WriteLn(std::string_view text) override { calls.push_back("L:" + std::string(text)); }
  void WriteChar(char c) override { calls.push_back(std::string("C:") + c); }
  void NewLine() override { calls.push_back("NL"); }
  void GotoXY(int column, int r) override {
    calls.push_back("G:" + std::to_string(column) + "," + std::to_string(r));
  }
  void ClearScreen() override { calls.push_back("CLS"); }
  void ClearEol() override { calls.push_back("EOL"); }
  void Foreground(int colour) override { calls.push_back("F:" + std::to_string(colour)); }
  void Background(int colour) override { calls.push_back("B:" + std::to_string(colour)); }
  void Color(int f, int b) override { Foreground(f), Background(b); }
  void WriteCodes(std::string_view text) override { WriteCaretCodes(*this, text); }
  int CursorColumn() const override { return 7; }
  int CursorRow() const override { return row; }
  int CurrentForeground() const override { return 7; }
  int CurrentBackground() const override { return 0; }
  // Keys queued before are taken first; with none queued, a wait ends in Enter.
  Key ReadKey() override {
    calls.push_back("R");
    if (keys.empty()) return keys::kEnter;
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  bool KeyPending() override { return !keys.empty(); }
  void Pause(int ms) override { calls.push_back("P:" + std::to_string(ms)); }
  void RefreshStatus() override { calls.push_back("STATUS"); }
};

TEST(ColourCodes, BacktickToTilde) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"`1a`9b", "~C01a~C09b"},
      {"`0`!`@`#`$`%", "~C0A~C0B~C0C~C0D~C0E~C0F"},
      {"`rX", "rX"},
      {"`bX`BY", "XY"},
      {"``1", "~C01"},   // the second backtick is the code
      {"a`", "a"},       // a backtick at the end is dropped
      {"~W plain", "~W plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BacktickToTilde(c.text), c.expected);
  }
}

TEST(ColourCodes, StripTilde) {
  struct Case {
    const char* text;
    BacktickCodes codes;
    const char* expected;
  };
  constexpr BacktickCodes kOn = BacktickCodes::kOn, kOff = BacktickCodes::kOff;
  const Case cases[] = {
      {"`2Hello `%you", kOn, "Hello you"},
      {"`2Hello", kOff, "`2Hello"},
      {"~B1a~F2b~C12c~Wd~X10e~Y05f~Zg", kOn, "abcdefg"},
      {"~qx~", kOn, "qx"},     // "~" before another character goes alone
      {"ab~C1", kOn, "ab"},    // an incomplete command at the end is dropped
      {"~~W", kOn, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StripTilde(c.text, c.codes), c.expected);
  }
}

TEST(ColourCodes, BytesReachingTheCaller) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"`7Hello", kEsc + "[;37m" + kEsc + "[0mHello"},
      {"`%Hi", kEsc + "[;1;37m" + kEsc + "[40mHi"},
      {"`rX", "rX"},
      {"`bX", "X"},
      {"~F9~B2x", kEsc + "[;1;34m" + kEsc + "[42mx"},
      {"~C1E!", kEsc + "[;1;33m" + kEsc + "[44m!"},
      // A blinking pair is shown without the blink.
      {"~C9E!", kEsc + "[;1;33m" + kEsc + "[44m!"},
      {"~X10~Y05", kEsc + "[1;10f" + kEsc + "[5;10f"},
      {"a~Zb", "a" + kEsc + "[40m" + kEsc + "[Kb"},
      {"a~C0", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DoorFixture f;
    Console console(*f.door);
    console.SetBacktickCodesOn(true);
    console.WriteColor(c.text);
    EXPECT_EQ(f.Sent(), c.expected);
  }
}

TEST(ColourCodes, TildeClearsTheScreenFromANameToo) {
  DoorFixture f;
  Console console(*f.door);
  console.SetBacktickCodesOn(true);
  f.door->DoorWriteLn("old text");
  console.WriteColor("`2Bob~W`%Smith");
  EXPECT_EQ(f.screen.RowText(1).substr(0, 9), "Smith    ");
  EXPECT_EQ(f.screen.RowText(2).substr(0, 8), std::string(8, ' '));
}

TEST(ColourCodes, CodesOffPassAsText) {
  RecordingDevice device;
  Console console(device);
  console.ConsoleReset();
  console.WriteColor("`2Hi");
  EXPECT_EQ(device.calls, (std::vector<std::string>{"W:`2Hi"}));
}

TEST(ConsoleWrites, OnePieceOrOneCharacterAtATime) {
  RecordingDevice device;
  Console console(device);
  console.SetBacktickCodesOn(true);
  console.WriteColorLine("Plain text");
  console.WriteColor("Plain");
  EXPECT_EQ(device.calls, (std::vector<std::string>{"L:Plain text", "W:Plain"}));

  device.calls.clear();
  console.WriteColorLine("`2ab`$c");
  EXPECT_EQ(device.calls, (std::vector<std::string>{"F:2", "B:0", "W:a", "W:b", "F:14", "B:0",
                                                     "W:c", "L:"}));
}

TEST(ConsoleWrites, BothFormsGiveTheSamePicture) {
  DoorFixture one_piece, per_character;
  Console a(*one_piece.door), b(*per_character.door);
  a.SetBacktickCodesOn(true);
  b.SetBacktickCodesOn(true);
  one_piece.door->DoorColor(2, 0);
  a.WriteColorLine("Hello there");
  b.WriteColorLine("`2Hello there");  // written one character at a time
  a.WriteColor("next");
  b.WriteColor("next");
  EXPECT_EQ(one_piece.screen.Picture(), per_character.screen.Picture());
  for (int row = 1; row <= 2; ++row)
    EXPECT_EQ(one_piece.screen.RowAttributes(row), per_character.screen.RowAttributes(row));
  EXPECT_EQ(one_piece.Sent(), per_character.Sent());
}

TEST(ConsoleWrites, CentredLineStartsAtColumn25ForThirtyVisibleCharacters) {
  const char* texts[] = {"123456789012345678901234567890", "`2123456789`%012345678901234567890",
                         "~C0E123456789012345678901234567890"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    DoorFixture f;
    Console console(*f.door);
    console.SetBacktickCodesOn(true);
    f.door->DoorWriteLn("");
    f.door->DoorWriteLn("");
    console.WriteCenteredLine(text);
    EXPECT_EQ(f.screen.RowText(3), std::string(24, ' ') + "123456789012345678901234567890" +
                                       std::string(26, ' '));
    EXPECT_EQ(f.screen.CursorRow(), 4);
  }
}

TEST(ConsoleWrites, TooLongCentredLineStartsAtColumnOne) {
  RecordingDevice device;
  Console console(device);
  console.WriteCenteredLine(std::string(200, 'x'));
  EXPECT_EQ(device.calls.front(), "G:1,3");
}

TEST(ConsoleWrites, BlankLines) {
  DoorFixture f;
  Console console(*f.door);
  console.BlankLines(0);
  EXPECT_EQ(f.Sent(), "");
  console.BlankLines(1);
  EXPECT_EQ(f.Sent(), "\r\n");
}

TEST(ConsoleKeys, GetKeyFromCaseRules) {
  struct Case {
    const char* name;
    std::deque<Key> keys;
    const char* set;
    char expected;
  };
  const Case cases[] = {
      {"lower case key matches", {Char('y')}, "YN", 'Y'},
      {"keys outside the set are ignored",
       {Char('q'), keys::kEnter, Key::Function(1), Char('n')}, "YN", 'N'},
      {"an extended key never matches, whatever its scan code",
       {Key::Extended('N'), keys::kUp, Key::Alt('N'), Char('n')}, "NH", 'N'},
      {"a lower-case set never matches a letter", {Char('y'), Char('N')}, "yN", 'N'},
      {"digits and signs", {Char('x'), Char('2')}, "12?", '2'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDevice device;
    device.keys = c.keys;
    Console console(device);
    EXPECT_EQ(console.GetKeyFrom(c.set), c.expected);
    EXPECT_TRUE(device.keys.empty());
    for (const std::string& call : device.calls) EXPECT_EQ(call, "R");  // no echo
  }
}

TEST(ConsoleKeys, EchoChoiceAndFlushInput) {
  RecordingDevice device;
  device.keys = {Char('a'), Char('b')};
  Console console(device);
  console.SetBacktickCodesOn(true);
  console.FlushInput();
  EXPECT_TRUE(device.keys.empty());
  EXPECT_EQ(device.calls, (std::vector<std::string>{"R", "R"}));
  device.calls.clear();
  console.EchoChoice('Y');
  EXPECT_EQ(device.calls, (std::vector<std::string>{"W: ", "W: ", "F:14", "B:0", "W:Y", "L:",
                                                     "P:1500"}));
}

TEST(MorePrompt, LeavesCursorAndColoursAndBlanksTheCells) {
  DoorFixture f;
  f.caller->AddInput("t");         // typed ahead: dropped
  f.caller->AddInput("x", 3000);   // the key that ends the prompt
  Console console(*f.door);
  console.SetBacktickCodesOn(true);
  f.door->DoorColor(14, 1);
  f.door->DoorWrite("Text:");
  console.MorePrompt();
  EXPECT_EQ(f.clock.MonotonicMs(), 3000);
  EXPECT_EQ(f.screen.CursorColumn(), 6);
  EXPECT_EQ(f.screen.CursorRow(), 1);
  EXPECT_EQ(f.door->output().CurrentFore(), 14);
  EXPECT_EQ(f.door->output().CurrentBack(), 1);
  EXPECT_EQ(f.screen.RowText(1).substr(0, 17), "Text:            ");
  // The caller's terminal saw the prompt and then the blanks over it.
  std::string sent = f.Sent();
  EXPECT_NE(sent.find("MORE"), std::string::npos);
  EXPECT_NE(sent.find(kEsc + "[1;6f" + std::string(12, ' ') + kEsc + "[1;6f"), std::string::npos);
}

TEST(MorePrompt, StepsInOrder) {
  RecordingDevice device;
  device.keys = {Char('z'), Char('w')};  // typed ahead: dropped before the prompt
  Console console(device);
  console.MorePrompt();
  std::vector<std::string> expected = {"R", "R", "F:2", "B:0"};
  for (char c : std::string("  <")) expected.push_back(std::string("C:") + c);
  expected.insert(expected.end(), {"F:10", "B:0"});
  for (char c : std::string("MORE")) expected.push_back(std::string("C:") + c);
  expected.insert(expected.end(), {"F:2", "B:0", "C:>", "F:7", "B:0", "G:7,3", "STATUS", "R",
                                   "W:" + std::string(12, ' '), "G:7,3"});
  EXPECT_EQ(device.calls, expected);
  EXPECT_TRUE(device.keys.empty());
}

}  // namespace
}  // namespace kw
