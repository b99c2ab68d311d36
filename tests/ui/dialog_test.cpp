// The dialog layer: golden pictures of each kind of dialog (the frame drawn
// as + - | in the pictures), and tables of the keys the dialogs take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "ui/dialog_box.h"
#include "ui/dialogs.h"

namespace kw {
namespace {

Key Char(char c) { return Key::Character(static_cast<uint8_t>(c)); }

// The rows that hold anything, the frame's code page 437 lines as + - |
// and the shadow's light shade as :, trailing blanks dropped, with the row
// number in front.
std::string BoxPicture(const LocalScreen& screen) {
  std::string picture;
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    std::string text = screen.RowText(row);
    for (char& c : text) {
      switch (static_cast<uint8_t>(c)) {
        case 0xDA: case 0xBF: case 0xC0: case 0xD9: c = '+'; break;
        case 0xC4: c = '-'; break;
        case 0xB3: c = '|'; break;
        case 0xB0: c = ':'; break;
        default: break;
      }
    }
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) picture += (row < 10 ? " " : "") + std::to_string(row) + ":" + text + "\n";
  }
  return picture;
}

// Attributes of a row from `column` on, `count` cells, as hex pairs.
std::string Colours(const LocalScreen& screen, int row, int column, int count) {
  return screen.RowAttributes(row).substr(static_cast<size_t>(column - 1) * 2,
                                          static_cast<size_t>(count) * 2);
}

TEST(DialogPicture, MessageBox) {
  LocalScreen screen;
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    for (int column = 1; column <= LocalScreen::kColumns; ++column)
      screen.Set(column, row, Cell{'.', 0x07});
  DialogBox box(" KELWICK INSTALL ERROR #1:",
                "LORD.EXE does not exist in that directory!  You |MUST use a directory path "
                "that contains the DOS LORD game files!",
                {kOkCaption}, 0);
  box.Draw(screen);
  const std::string dots(80, '.');
  std::string expected;
  for (int row = 1; row <= 8; ++row) expected += (row < 10 ? " " : "") + std::to_string(row) + ":" + dots + "\n";
  expected +=
      " 9:.....+-------------------- KELWICK INSTALL ERROR #1:--------------------+.......\n"
      "10:.....|                                                                  |.......\n"
      "11:.....| LORD.EXE does not exist in that directory!  You                  |.......\n"
      "12:.....| MUST use a directory path that contains the DOS LORD game files! |.......\n"
      "13:.....|                                                                  |.......\n"
      "14:.....|                                OK                                |.......\n"
      "15:.....+------------------------------------------------------------------+.......\n";
  for (int row = 16; row <= 25; ++row) expected += std::to_string(row) + ":" + dots + "\n";
  EXPECT_EQ(BoxPicture(screen), expected);
  // The frame's real bytes, the title in yellow, the text in white on blue.
  EXPECT_EQ(screen.RowText(15).substr(5, 3), "\xC0\xC4\xC4");
  EXPECT_EQ(screen.RowText(10).substr(5, 1), "\xB3");
  EXPECT_EQ(Colours(screen, 9, 26, 3), "1F1E1E");
  EXPECT_EQ(Colours(screen, 11, 8, 1), "1F");
  // The one button has the focus; its hot key stands out; the cursor is on it.
  EXPECT_EQ(Colours(screen, 14, 36, 8), "2F2F2F2E2F2F2F2F");
  EXPECT_EQ(screen.CursorColumn(), 39);
  EXPECT_EQ(screen.CursorRow(), 14);
  // The shadow: two columns right of the box and the row under it, the
  // characters beneath kept but dimmed.
  EXPECT_EQ(Colours(screen, 9, 73, 3), "1F0707");
  EXPECT_EQ(Colours(screen, 10, 73, 3), "1F0808");
  EXPECT_EQ(Colours(screen, 16, 6, 4), "07070808");
  EXPECT_EQ(Colours(screen, 16, 74, 3), "080807");
  EXPECT_EQ(screen.RowText(16).substr(7, 1), ".");
}

TEST(DialogPicture, YesNoBox) {
  LocalScreen screen;
  DialogBox box(" VERSION DATA USAGE: ",
                "Include version data in the 3RDPARTY.DAT IGM entry line?",
                {kYesCaption, kNoCaption}, 1);
  box.Draw(screen);
  EXPECT_EQ(BoxPicture(screen),
            "10:         +------------------ VERSION DATA USAGE: -------------------+\n"
            "11:         |                                                          |::\n"
            "12:         | Include version data in the 3RDPARTY.DAT IGM entry line? |::\n"
            "13:         |                                                          |::\n"
            "14:         |                      Yes        No                       |::\n"
            "15:         +----------------------------------------------------------+::\n"
            "16:           ::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::\n");
  // Yes has the focus, No is a plain button with its hot key marked.
  EXPECT_EQ(Colours(screen, 14, 30, 9), "2F2F2F2E2F2F2F2F2F");
  EXPECT_EQ(Colours(screen, 14, 41, 8), "7070707470707070");
}

TEST(DialogPicture, OkCancelBoxWithTheFocusMoved) {
  LocalScreen screen;
  DialogBox box(" KELWICK INSTALL: ", "Okay to install Kelwick's House v4.30 IGM?",
                {kOkCaption, kCancelCaption}, 1);
  box.Take(keys::kTab);
  box.Draw(screen);
  EXPECT_EQ(BoxPicture(screen),
            "10:                +------------- KELWICK INSTALL: -------------+\n"
            "11:                |                                            |::\n"
            "12:                | Okay to install Kelwick's House v4.30 IGM? |::\n"
            "13:                |                                            |::\n"
            "14:                |                OK      Cancel              |::\n"
            "15:                +--------------------------------------------+::\n"
            "16:                  ::::::::::::::::::::::::::::::::::::::::::::::\n");
  EXPECT_EQ(Colours(screen, 14, 31, 8), "7070707470707070");
  EXPECT_EQ(Colours(screen, 14, 41, 8), "2F2E2F2F2F2F2F2F");
  EXPECT_EQ(screen.CursorColumn(), 42);
}

TEST(DialogPicture, TextPromptKeepsTheCursorInView) {
  LocalScreen screen;
  DialogBox box("", "Enter path to LORD directory:", {kOkCaption, kCancelCaption}, 1);
  box.AddField(EditField("", 79, FieldInput::kAnyText));
  const std::string path = "/bbs/" + std::string(69, 'x') + "/lord";  // 79, the longest
  for (char c : path) box.Take(Char(c));
  box.Draw(screen);
  EXPECT_EQ(BoxPicture(screen),
            " 9: +--------------------------------------------------------------------------+\n"
            "10: |                                                                          |::\n"
            "11: | Enter path to LORD directory:                                            |::\n"
            "12: |                                                                          |::\n"
            "13: | " + std::string(66, 'x') + "/lord  |::\n"
            "14: |                                                                          |::\n"
            "15: |                               OK      Cancel                             |::\n"
            "16: +--------------------------------------------------------------------------+::\n"
            "17:   ::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::\n");
  // The field has the focus, so the cursor stands after the text and no
  // button is lit.
  EXPECT_EQ(Colours(screen, 13, 4, 2), "3F3F");
  EXPECT_EQ(Colours(screen, 15, 33, 1), "70");
  EXPECT_EQ(screen.CursorColumn(), 75);
  EXPECT_EQ(screen.CursorRow(), 13);
}

TEST(DialogPicture, NumberPromptWithItsBounds) {
  LocalScreen screen;
  DialogBox box(" Enter Number ", "Max Visits per Day allowed (MAX(5)", {kOkCaption, kCancelCaption}, 1);
  box.AddField(EditField("5", 1, FieldInput::kNumber));
  box.SetNote("A number from 1 to 5.", NoteLook::kPlain);
  box.Draw(screen);
  EXPECT_EQ(BoxPicture(screen),
            " 8:                    +----------- Enter Number -----------+\n"
            " 9:                    |                                    |::\n"
            "10:                    | Max Visits per Day allowed (MAX(5) |::\n"
            "11:                    |                                    |::\n"
            "12:                    | 5                                  |::\n"
            "13:                    | A number from 1 to 5.              |::\n"
            "14:                    |                                    |::\n"
            "15:                    |            OK      Cancel          |::\n"
            "16:                    +------------------------------------+::\n"
            "17:                      ::::::::::::::::::::::::::::::::::::::\n");
  // The field is as wide as the longest number and one cell for the cursor;
  // the preset is selected, so typing replaces it.
  EXPECT_EQ(Colours(screen, 12, 22, 4), "1F703F1F");
  EXPECT_EQ(Colours(screen, 13, 23, 1), "1B");
}

TEST(DialogText, LinesBreakAtBarsAndWrapInsideTheFrame) {
  EXPECT_EQ(DialogLines("one||two|", 72), (std::vector<std::string>{"one", "", "two", ""}));
  EXPECT_EQ(DialogLines("Your text. ", 72), (std::vector<std::string>{"Your text. "}));
  EXPECT_EQ(DialogLines("aaa bbb ccc", 7), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(DialogLines("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // A long file name in a message never reaches past the frame.
  LocalScreen screen;
  DialogBox box(" KELWICK Notice:",
                "A new 3RDPARTY.DAT file has been created, using |this file:  /" +
                    std::string(120, 'd') + "/3RDPARTY.DAT",
                {kOkCaption}, 0);
  box.Draw(screen);
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    const std::string text = screen.RowText(row);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (text[first] == '\xB0') continue;  // the shadow under the box
    SCOPED_TRACE(text);
    EXPECT_TRUE(text[first] == '\xB3' || text[first] == '\xDA' || text[first] == '\xC0');
    // The right frame 75 cells on; beyond it only the shadow.
    EXPECT_EQ(text.find_last_of("\xB3\xBF\xD9"), first + 75);
  }
}

TEST(DialogCaption, HotKeysBetweenTildes) {
  EXPECT_EQ(ParseCaption(kOkCaption).text, "   OK   ");
  EXPECT_EQ(ParseCaption(kOkCaption).hot_at, 3u);
  EXPECT_EQ(ParseCaption(kCancelCaption).text, " Cancel ");
  EXPECT_EQ(ParseCaption(kCancelCaption).hot_key, 'C');
  EXPECT_EQ(ParseCaption("~n~ext").hot_key, 'N');
  EXPECT_EQ(ParseCaption("plain").hot_key, 0);
}

// ---- Keys ----

TEST(DialogKeys, ButtonBoxes) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int pressed;  // -1: nothing pressed yet
  } cases[] = {
      {"Enter presses the first button", {keys::kEnter}, 0},
      {"Tab, then Enter", {keys::kTab, keys::kEnter}, 1},
      {"Tab wraps round", {keys::kTab, keys::kTab, keys::kEnter}, 0},
      {"Shift-Tab goes back, wrapping", {keys::kShiftTab, keys::kEnter}, 1},
      {"Right and Left", {keys::kRight, keys::kEnter}, 1},
      {"Left from the first wraps", {keys::kLeft, keys::kEnter}, 1},
      {"Down and Up", {keys::kDown, keys::kUp, keys::kEnter}, 0},
      {"Space presses the focused one", {keys::kTab, Char(' ')}, 1},
      {"Esc is the cancel button", {keys::kEscape}, 1},
      {"hot key", {Char('n')}, 1},
      {"hot key in capitals", {Char('Y')}, 0},
      {"Alt and the hot key", {Key::Alt('N')}, 1},
      {"other letters do nothing", {Char('x'), Key::Alt('X'), keys::kHome}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBox box("", "Sure?", {kYesCaption, kNoCaption}, 1);
    std::optional<int> pressed;
    for (Key key : c.keys) {
      ASSERT_FALSE(pressed) << "pressed before the last key";
      pressed = box.Take(key);
    }
    EXPECT_EQ(pressed.value_or(-1), c.pressed);
  }
}

TEST(DialogKeys, PromptFields) {
  struct Case {
    const char* name;
    std::string preset;
    size_t longest;
    FieldInput input;
    std::vector<Key> keys;
    std::string text;
    int pressed;  // after the keys and one Enter
  } cases[] = {
      {"typing replaces the selected preset", "ab", 10, FieldInput::kAnyText, {Char('c')}, "c", 0},
      {"End keeps the preset to type after", "ab", 10, FieldInput::kAnyText, {keys::kEnd, Char('c')}, "abc", 0},
      {"Backspace takes a selected preset whole", "ab", 10, FieldInput::kAnyText, {keys::kBackspace}, "", 0},
      {"preset cut to the longest", "abcdef", 3, FieldInput::kAnyText, {}, "abc", 0},
      {"no more than the longest", "", 3, FieldInput::kAnyText,
       {Char('a'), Char('b'), Char('c'), Char('d')}, "abc", 0},
      {"Home, then insert", "bc", 10, FieldInput::kAnyText, {keys::kHome, Char('a')}, "abc", 0},
      {"Left and Backspace", "abc", 10, FieldInput::kAnyText, {keys::kLeft, keys::kBackspace}, "ac", 0},
      {"DEL is Backspace", "abc", 10, FieldInput::kAnyText, {keys::kEnd, Char('\x7f')}, "ab", 0},
      {"Delete under the cursor", "abc", 10, FieldInput::kAnyText,
       {keys::kHome, keys::kDelete, keys::kEnd, Char('d')}, "bcd", 0},
      {"Right stops at the end", "ab", 10, FieldInput::kAnyText,
       {keys::kRight, keys::kLeft, Char('x')}, "axb", 0},
      {"Backspace at the start does nothing", "ab", 10, FieldInput::kAnyText,
       {keys::kHome, keys::kBackspace}, "ab", 0},
      {"capitals", "", 20, FieldInput::kCapitals, {Char('s'), Char('i'), Char('R'), Char('1')}, "SIR1", 0},
      {"plain letters are typed, not hot keys", "", 10, FieldInput::kAnyText, {Char('c'), Char('o')}, "co", 0},
      {"Alt+C cancels from the field", "x", 10, FieldInput::kAnyText, {Key::Alt('C')}, "x", 1},
      {"Tab to OK, letters are hot keys there", "x", 10, FieldInput::kAnyText,
       {keys::kTab, Char('c')}, "x", 1},
      {"Tab twice to Cancel", "x", 10, FieldInput::kAnyText, {keys::kTab, keys::kTab}, "x", 1},
      {"a code page 437 letter", "", 10, FieldInput::kCapitals, {Char('\x81')}, "\x81", 0},
      {"numbers: digits and a sign in front", "", 4, FieldInput::kNumber,
       {Char('1'), Char('-'), keys::kHome, Char('-'), Char('x'), Char('2')}, "-21", 0},
      {"numbers: one sign only", "-", 4, FieldInput::kNumber, {keys::kHome, Char('+'), Char('-')}, "-", 0},
      {"numbers: nothing before the sign", "-5", 4, FieldInput::kNumber, {keys::kHome, Char('3')}, "-5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBox box("", "Name:", {kOkCaption, kCancelCaption}, 1);
    box.AddField(EditField(c.preset, c.longest, c.input));
    std::optional<int> pressed;
    for (Key key : c.keys)
      if (!pressed) pressed = box.Take(key);
    if (!pressed) pressed = box.Take(keys::kEnter);
    EXPECT_EQ(box.field()->text(), c.text);
    EXPECT_EQ(pressed.value_or(-1), c.pressed);
  }
}

// ---- The operations, on the local screen with scripted keys ----

class DialogsOnScreen : public ::testing::Test {
 protected:
  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  LocalScreen screen;
  LocalDevice device{screen, &terminal, clock};
  Dialogs dialogs{device};
};

TEST_F(DialogsOnScreen, ResultsAndTheScreenBeneath) {
  screen.PutText("underneath");
  terminal.AddKey('\r');
  dialogs.MessageBox(" Notice: ", "Done.");
  EXPECT_EQ(screen.RowText(1).substr(0, 12), "underneath  ");
  EXPECT_EQ(screen.RowText(12).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(screen.CursorColumn(), 11);

  const struct {
    const char* keys;
    bool yes;
  } answers[] = {{"\r", true}, {"n", false}, {"\x1b", false}, {"\ty", true}};
  for (const auto& answer : answers) {
    terminal.AddKeys(answer.keys);
    terminal.AddKey('\x1b', 0);  // a lone ESC when nothing follows; stays unread otherwise
    EXPECT_EQ(dialogs.YesNoBox("", "Sure?"), answer.yes) << answer.keys;
    while (terminal.keys_left() > 0) terminal.PollKey(clock.MonotonicMs() + 1000);
  }
  terminal.AddKey('o');
  EXPECT_TRUE(dialogs.OkCancelBox("", "Go?"));
  terminal.AddKey('c');
  EXPECT_FALSE(dialogs.OkCancelBox("", "Go?"));
}

TEST_F(DialogsOnScreen, TextPromptReturnsThePresetWhenCancelled) {
  terminal.AddKeys("abc\x1b");
  EXPECT_EQ(dialogs.TextPrompt("BBS Name:", "", "OLD", 50, PromptCase::kCapitals), "OLD");
  terminal.AddKey(LocalKey{0, scan::kLeft});
  terminal.AddKeys("\bx\r");
  EXPECT_EQ(dialogs.TextPrompt("BBS Name:", "", "OLD", 50, PromptCase::kCapitals), "OxD");
  // Capitals only for a prompt of at most 30 characters.
  terminal.AddKeys("joe\r");
  EXPECT_EQ(dialogs.TextPrompt("Name:", "", "", 30, PromptCase::kCapitals), "JOE");
  terminal.AddKeys("joe\r");
  EXPECT_EQ(dialogs.TextPrompt("Name:", "", "", 31, PromptCase::kCapitals), "joe");
}

// A path prompt answers with the bytes the terminal sent, edited as the
// field shows them: one character (its code page 437 byte) however many
// bytes it came as.
TEST_F(DialogsOnScreen, PathPromptAnswersWithTheBytesTyped) {
  terminal.AddUtf8Keys("/bbs/l\xc3\xb6rd\xe2\x82\xac\b/\xd0\x96");  // "lörd€", Backspace, "/Ж"
  terminal.AddKeys("\r");
  EXPECT_EQ(dialogs.PathPrompt("Enter path to LORD directory:", "", 79),
            "/bbs/l\xc3\xb6rd/\xd0\x96");
  // On a terminal of single bytes each byte is its own character.
  terminal.AddKeys("/x\x94y\r");
  EXPECT_EQ(dialogs.PathPrompt("Path:", "", 79), "/x\x94y");
  for (const char* way_out : {"\x1b", "\x03"}) {
    terminal.AddKeys(std::string("/abc") + way_out);
    EXPECT_EQ(dialogs.PathPrompt("Path:", "", 79), std::nullopt);
  }
}

TEST_F(DialogsOnScreen, APromptShowsTheCursorOverAScreenThatHidesIt) {
  screen.SetCursorVisible(false);
  terminal.AddKey('\r');
  dialogs.MessageBox("", "Done.");
  EXPECT_FALSE(terminal.presented().CursorVisible());  // no field: nothing to show
  terminal.AddKeys("x\r");
  dialogs.TextPrompt("Name:", "", "", 20, PromptCase::kAsTyped);
  EXPECT_TRUE(terminal.presented().CursorVisible());
  EXPECT_FALSE(screen.CursorVisible());  // hidden again once the prompt is gone
}

TEST_F(DialogsOnScreen, NumberPromptTakesOnlyAValueWithinItsBounds) {
  const struct {
    const char* name;
    const char* keys;
    int32_t value;
  } cases[] = {
      {"the preset", "\r", 5},
      {"a new value", "\b3\r", 3},
      {"too high: the highest bound stands in, the next Enter takes it", "\b9\r\r", 5},
      {"too low, then a good one", "\b0\r\b2\r", 2},
      {"nothing typed: the preset stands in", "\b\r\r", 5},
      {"cancelled after typing", "\b2\x1b", 5},
      {"Cancel button", "\b2\t\t\r", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.AddKeys(c.keys);
    terminal.AddKey('\x1b');  // cancels a prompt still open after the keys
    EXPECT_EQ(dialogs.NumberPrompt("Visits:", " Enter Number ", 5, 1, 5), c.value);
    while (terminal.keys_left() > 0) terminal.PollKey(clock.MonotonicMs() + 1000);
  }
}

}  // namespace
}  // namespace kw
