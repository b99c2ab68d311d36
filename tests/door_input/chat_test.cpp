// The sysop chat: the frame, both panes, wrapping, the edit keys, who may end
// it, the screen dump and the pictures both sides get back afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "tests/door_input/input_fixture.h"

namespace kw {
namespace {

constexpr uint8_t kF5 = 63, kUp = 72, kDown = 80, kLeft = 75;
constexpr char kCtrlW = 23, kCtrlX = 24, kCtrlY = 25;
constexpr int kSysopRow = 3, kCallerRow = 15;  // first rows of the panes

// Runs a chat: F5, the sysop's keys (each 10 ms apart) then Ctrl-X; returns
// the local screen as it stood when Ctrl-X was taken.
struct ChatRun {
  explicit ChatRun(CallerMode mode = CallerMode::kRemote) : f(mode) {}

  LocalScreen Chat(const std::string& sysop_keys, const std::string& caller_keys = "") {
    f.terminal.AddExtendedKey(kF5);
    int64_t at = 10;
    for (char key : caller_keys) f.caller->AddInput(std::string(1, key), at += 10);
    at += 200;  // after the 50 ms the chat takes to drop a caller's Ctrl-X
    for (char key : sysop_keys) f.terminal.AddKey(key, at += 10);
    f.terminal.AddKey(kCtrlX, at += 10);
    f.terminal.AddKey('z', at += 1000);  // the wait the chat broke into
    EXPECT_EQ(f.ReadKey().key, Char('z'));
    return f.picturing.pictures.at(f.picturing.pictures.size() - 2);
  }

  InputFixture f;
};

// Pane text from column 2, trailing blanks cut.
std::string PaneRow(const LocalScreen& screen, int row) {
  std::string text = screen.RowText(row).substr(1, 77);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Chat, DrawsTheFrameWithBothNames) {
  ChatRun run;
  LocalScreen picture = run.Chat("");
  std::string bar(77, '\xC4');
  EXPECT_EQ(picture.RowText(1).substr(0, 79), "\xDA\xC4[ Sam Sysop ]" + bar.substr(14) + "\xBF");
  EXPECT_EQ(picture.RowText(2).substr(0, 79), "\xB3" + std::string(77, ' ') + "\xB3");
  EXPECT_EQ(picture.RowText(11).substr(0, 79), "\xC0" + bar + "\xD9");
  EXPECT_EQ(Trimmed(picture, 12),
            "   Press CTRL-X to Exit (Sysop)  CTRL-W to Clear Window  CTRL-Y to Erase Line");
  EXPECT_EQ(picture.At(1, 12).attribute, 0x30);
  EXPECT_EQ(picture.RowText(13).substr(0, 79), "\xDA\xC4[ Jo Caller ]" + bar.substr(14) + "\xBF");
  EXPECT_EQ(picture.RowText(23).substr(0, 79), "\xC0" + bar + "\xD9");
  EXPECT_EQ(Trimmed(picture, 24), "");
}

TEST(Chat, EachSideTypesInItsOwnPaneInItsColours) {
  ChatRun run;
  LocalScreen picture = run.Chat("Hi 2u", "yo");
  EXPECT_EQ(PaneRow(picture, kSysopRow), "Hi 2u");
  EXPECT_EQ(PaneRow(picture, kCallerRow), "yo");
  EXPECT_EQ(picture.At(2, kSysopRow).attribute, 0x0A);  // capital: light green
  EXPECT_EQ(picture.At(3, kSysopRow).attribute, 0x02);  // small: green
  EXPECT_EQ(picture.At(5, kSysopRow).attribute, 0x0E);  // digit: yellow
  EXPECT_EQ(picture.At(4, kSysopRow).attribute, 0x0F);  // anything else: white
}

TEST(Chat, WrapsAtTheEndOfAPaneLine) {
  struct Case {
    const char* name;
    std::string typed;
    std::string first_row, second_row;
  } cases[] = {
      {"the word being typed moves down", std::string(71, 'a') + " bcdefg",
       std::string(71, 'a'), "bcdefg"},
      {"77 characters without a space: the 77th moves down", std::string(77, 'a') + "b",
       std::string(76, 'a'), "ab"},
      {"a space at the end carries nothing", std::string(76, 'a') + " b", std::string(76, 'a'),
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatRun run;
    LocalScreen picture = run.Chat(c.typed + "!");
    EXPECT_EQ(PaneRow(picture, kSysopRow), c.first_row);
    EXPECT_EQ(PaneRow(picture, kSysopRow + 1), c.second_row + "!");
    EXPECT_EQ(picture.At(79, kSysopRow).character, 0xB3);  // the frame is untouched
  }
}

TEST(Chat, NinthLineClearsThePane) {
  ChatRun run;
  LocalScreen picture = run.Chat("one\rtwo\r\r\r\r\r\reight\rnine");
  EXPECT_EQ(PaneRow(picture, kSysopRow), "nine");
  for (int row = kSysopRow + 1; row < kSysopRow + 8; ++row) EXPECT_EQ(PaneRow(picture, row), "");
  EXPECT_EQ(picture.RowText(11).substr(0, 2), "\xC0\xC4");
}

TEST(Chat, EditKeys) {
  struct Case {
    const char* name;
    std::string sysop_keys, caller_keys;
    std::string sysop_pane, caller_pane;  // first rows
  } cases[] = {
      {"Ctrl-W clears the sysop's pane", "abc\rdef" + std::string(1, kCtrlW) + "g", "", "g", ""},
      {"Ctrl-Y erases the line", "abc" + std::string(1, kCtrlY) + "d", "", "d", ""},
      {"Backspace rubs out one character", "abc\bd", "", "abd", ""},
      {"Backspace at the start does nothing", "\b\ba", "", "a", ""},
      {"TAB and other controls are ignored", "a\tb\x01" "c", "", "abc", ""},
      {"the caller's Ctrl-W clears only the caller's pane", "hi",
       "abc" + std::string(1, kCtrlW) + "d", "hi", "d"},
      {"the caller's Ctrl-X is dropped", "", "ab" + std::string(1, kCtrlX), "", "ab"},
      {"the caller's cursor-down erases the line like Ctrl-Y", "", "ab\x1b[Bc", "", "c"},
      {"the caller's cursor-right is ignored like Ctrl-Z", "", "a\x1b[Cb", "", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatRun run;
    LocalScreen picture = run.Chat(c.sysop_keys, c.caller_keys);
    EXPECT_EQ(PaneRow(picture, kSysopRow), c.sysop_pane);
    EXPECT_EQ(PaneRow(picture, kCallerRow), c.caller_pane);
    if (c.sysop_pane.empty()) {
      EXPECT_EQ(PaneRow(picture, kSysopRow + 1), "");
    }
  }
}

TEST(Chat, SysopsCursorKeysEndOrEraseAndEscEnds) {
  {
    SCOPED_TRACE("up and left end the chat like Ctrl-X");
    for (uint8_t scan : {kUp, kLeft}) {
      InputFixture f;
      f.terminal.AddExtendedKey(kF5);
      f.terminal.AddExtendedKey(scan, 10);
      f.terminal.AddKey('z', 1000);
      EXPECT_EQ(f.ReadKey().key, Char('z'));
      EXPECT_FALSE(f.door->chat().Active());
    }
  }
  {
    SCOPED_TRACE("ESC ends the chat");
    InputFixture f;
    f.terminal.AddExtendedKey(kF5);
    f.terminal.AddKey('\x1b', 10);
    f.terminal.AddKey('z', 1000);
    EXPECT_EQ(f.ReadKey().key, Char('z'));
  }
  {
    SCOPED_TRACE("down erases the line like Ctrl-Y; a second F5 does nothing");
    InputFixture f;
    f.terminal.AddExtendedKey(kF5);
    f.terminal.AddKeys("abc", 10);
    f.terminal.AddExtendedKey(kDown, 20);
    f.terminal.AddExtendedKey(kF5, 30);
    f.terminal.AddKey('d', 40);
    f.terminal.AddKey(kCtrlX, 50);
    f.terminal.AddKey('z', 1000);
    EXPECT_EQ(f.ReadKey().key, Char('z'));
    const LocalScreen& at_exit = f.picturing.pictures.at(f.picturing.pictures.size() - 2);
    EXPECT_EQ(PaneRow(at_exit, kSysopRow), "d");
  }
}

TEST(Chat, LeavingGivesBothSidesTheirEarlierPicture) {
  ChatRun run;
  InputFixture& f = run.f;
  f.door->StatusLine();
  f.door->DoorColor(14, 0);
  f.door->DoorGotoXY(5, 4);
  f.door->DoorWrite("Welcome to the house");
  f.door->DoorGotoXY(1, 6);
  f.door->DoorWrite(std::string(80, '='));  // a row to the last column
  f.door->DoorColor(12, 0);
  f.door->DoorGotoXY(1, 24);
  f.door->DoorWrite("Bottom row of the caller");
  f.door->DoorGotoXY(7, 9);
  f.door->FlushOutput();
  const LocalScreen before = f.screen;
  const size_t sent_before = f.Sent().size();

  run.Chat("hello", "hi");

  for (int row = 1; row <= 24; ++row) {
    SCOPED_TRACE("local row " + std::to_string(row));
    EXPECT_EQ(f.screen.RowText(row), before.RowText(row));
    EXPECT_EQ(f.screen.RowAttributes(row), before.RowAttributes(row));
  }
  EXPECT_EQ(f.screen.CursorColumn(), 7);
  EXPECT_EQ(f.screen.CursorRow(), 9);
  EXPECT_EQ(f.screen.Foreground(), 12);
  EXPECT_FALSE(f.door->chat().Active());

  // The caller's terminal, fed everything sent during and after the chat.
  LocalScreen terminal = before;
  terminal.SetWindow(1, 25);
  terminal.Render(f.Sent().substr(sent_before));
  for (int row = 1; row <= 24; ++row) {
    SCOPED_TRACE("caller row " + std::to_string(row));
    EXPECT_EQ(terminal.RowText(row), before.RowText(row));
  }
  EXPECT_EQ(terminal.At(5, 4).attribute, 0x0E);
  EXPECT_EQ(terminal.CursorColumn(), 7);
  EXPECT_EQ(terminal.CursorScreenRow(), 9);

  // The dump holds rows 1 to 23 of the screen as it was.
  auto dump = ReadWholeFile(f.directory.path() + "ANGEL.DMP");
  ASSERT_TRUE(dump.has_value());
  LocalScreen replay;
  replay.Render(*dump);
  EXPECT_EQ(replay.RowText(4), before.RowText(4));
  EXPECT_EQ(replay.At(5, 4).attribute, 0x0E);
  EXPECT_EQ(std::count(dump->begin(), dump->end(), '\n'), 23);
}

}  // namespace
}  // namespace kw
