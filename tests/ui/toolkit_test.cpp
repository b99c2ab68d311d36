// The local-screen toolkit's pieces: the framed box, the line editor, the
// pager and placed text.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ui/framed_box.h"
#include "ui/line_editor.h"
#include "ui/local_device.h"
#include "ui/pager.h"
#include "ui/placed_text.h"
#include "tests/harness/harness.h"

namespace kw {
namespace {

// Going through uint8_t keeps a byte such as 0x81 from turning negative where char is signed.
Key Char(char c) { return Key::Character(static_cast<uint8_t>(c)); }

// Rows and columns count from 1 as on the screen, while the row string counts from 0, hence from -
// 1. Each row ends in a newline so that a block compares as one string.
std::string Rows(const LocalScreen& screen, int first, int last, int from, int width) {
  std::string text;
  for (int row = first; row <= last; ++row)
    text += screen.RowText(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(width)) + "\n";
  return text;
}

TEST(FramedBox, PaintsTheFrameAndBlanksItsInside) {
  LocalScreen screen;
  // The column of x runs one row above and one below the box, so the picture shows both that the
  // inside is blanked and that rows 1 and 6 are left alone.
  for (int row = 1; row <= 6; ++row) screen.Set(3, row, Cell{'x', 0x07});
  screen.GotoXY(40, 20);
  // Left, top, width and height: columns 2 to 9, rows 2 to 5.
  DrawFramedBox(screen, BoxArea{2, 2, 8, 4}, 0x1F);
  EXPECT_EQ(Rows(screen, 1, 6, 1, 10),
            "  x       \n"
            " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF \n"
            " \xB3      \xB3 \n"
            " \xB3      \xB3 \n"
            " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9 \n"
            "  x       \n");
  // Ten cells at two digits each: 07 on either side of the eight box cells in 1F.
  EXPECT_EQ(screen.RowAttributes(3).substr(0, 20), "071F1F1F1F1F1F1F1F07");
  EXPECT_EQ(screen.CursorColumn(), 40);  // the cursor stays
  EXPECT_EQ(screen.CursorRow(), 20);
}

TEST(FramedBox, ABoxPastTheScreenEdgeIsCut) {
  LocalScreen screen;
  // The box would reach column 83 and row 27; on the 80 by 25 screen only its first five columns
  // and two rows remain.
  DrawFramedBox(screen, BoxArea{76, 24, 8, 4}, 0x1F);
  EXPECT_EQ(Rows(screen, 24, 25, 75, 6), " \xDA\xC4\xC4\xC4\xC4\n \xB3    \n");
  EXPECT_EQ(screen.CursorRow(), 1);  // row 25's last cell did not scroll anything
}

TEST(PlacedText, WritesAtItsPlaceAndRewritesAValueWhole) {
  LocalScreen screen;
  VirtualClock clock;
  // With a null terminal the device works on the screen alone, which is enough as no key is read
  // here.
  LocalDevice device(screen, nullptr, clock);
  Console console(device);
  console.SetBacktickCodesOn(true);
  // "Gold: " fills columns 5 to 10, so the value starts at column 11 and its ten characters end at
  // column 20.
  WriteAt(console, 5, 2, "`!Gold: `$-2,000,000", TextEnd::kText);
  // Column 0 and row 0 continue at the cursor, and kLine then moves it to row 3.
  WriteAt(console, 0, 0, " `%left", TextEnd::kLine);
  EXPECT_EQ(screen.RowText(2).substr(0, 30), "    Gold: -2,000,000 left     ");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.At(11, 2).attribute, 0x0E);
  // The old value is wider than the blank: all of it goes.
  RewriteAt(console, 11, 2, 5, "`$-2,000,000", "`$7");
  // A blank of only 5 would leave "0,000" behind the 7; all ten old cells are cleared, and "left"
  // stays at column 22.
  EXPECT_EQ(screen.RowText(2).substr(0, 30), "    Gold: 7          left     ");
  RewriteAt(console, 11, 2, 5, "`$7", "`#None");
  EXPECT_EQ(screen.RowText(2).substr(0, 30), "    Gold: None       left     ");
}

TEST(LineEditor, Keys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    size_t longest;
    // The text is what the editor holds at the end; the echo is everything Take returned, so a
    // character taken back still appears in it, followed by step back, blank, step back.
    std::string text, echo;
  } cases[] = {
      {"typed characters are echoed", {Char('J'), Char('o')}, 10, "Jo", "Jo"},
      {"nothing past the longest length", {Char('a'), Char('b'), Char('c'), Char('d')}, 3,
       "abc", "abc"},
      {"Backspace takes one back", {Char('a'), Char('b'), keys::kBackspace}, 10, "a",
       "ab\b \b"},
      {"DEL is Backspace", {Char('a'), Char('\x7f')}, 10, "", "a\b \b"},
      {"Backspace on an empty line does nothing", {keys::kBackspace, Char('a')}, 10, "a", "a"},
      {"extended keys and controls are ignored",
       {keys::kLeft, Key::Alt('X'), keys::kTab, Char('\x1b'), Char('a')}, 10, "a", "a"},
      {"code page 437 letters are typed", {Char('\x81')}, 10, "\x81", "\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor(c.longest);
    std::string echo;
    for (Key key : c.keys) echo += editor.Take(key);
    EXPECT_FALSE(editor.Done());
    EXPECT_EQ(editor.Text(), c.text);
    EXPECT_EQ(echo, c.echo);
    editor.Take(keys::kEnter);
    EXPECT_TRUE(editor.Done());
    EXPECT_EQ(editor.Take(Char('z')), "");  // nothing after Enter
    EXPECT_EQ(editor.Text(), c.text);
  }
}

TEST(LineEditor, EditLineEndsAtEnterAndTrimsBlanks) {
  struct Case {
    std::string typed;
    std::string answer;
  } cases[] = {{"  Jo Caller  \r", "Jo Caller"}, {"   \r", ""}, {"\r", ""}, {"ab\rcd", "ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The reader below calls front() without checking for an empty queue, so each typed string
    // needs a \r to make EditLine stop asking. In "ab\rcd" the c and d stay unread.
    std::deque<Key> keys;
    for (char k : c.typed) keys.push_back(Char(k));
    std::string echo;
    std::string answer = EditLine(
        30,
        [&keys] {
          Key key = keys.front();
          keys.pop_front();
          return key;
        },
        [&echo](std::string_view shown) { echo += shown; });
    EXPECT_EQ(answer, c.answer);
    // Trimming touches only the answer: the outer blanks of "  Jo Caller  " are still echoed,
    // while the Enter is not.
    EXPECT_EQ(echo, c.typed.substr(0, c.typed.find('\r')));
  }
}

TEST(Pager, FirstPageFullThenPagesBelowTheirHeading) {
  struct Case {
    int lines;
    std::vector<int> lines_per_page;  // lines shown before each break, then after the last
  } cases[] = {
      {45, {22, 20, 3}},  // the last page has no break after it
      {22, {22, 0}},      // a full page still ends in a break
      {42, {22, 20, 0}},
      {0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::vector<std::string> text;
    for (int i = 1; i <= c.lines; ++i) text.push_back("line " + std::to_string(i));
    // Starts with one open page, so no lines at all gives {0}. Each break opens another count,
    // which is why 22 lines give {22, 0}.
    std::vector<int> pages{0};
    std::vector<std::string> shown;
    // The first page takes 22 lines and later ones 22 - 2 = 20, the two being kept for the
    // heading: 45 lines split into 22, 20 and 3.
    ShowPaged(text, PageShape{22, 2},
              PagerSteps{[&](const std::string& line) {
                           shown.push_back(line);
                           ++pages.back();
                         },
                         [&] { pages.push_back(0); }});
    EXPECT_EQ(pages, c.lines_per_page);
    EXPECT_EQ(shown, text);  // every line once, in order
  }
}

}  // namespace
}  // namespace kw
