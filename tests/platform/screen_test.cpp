/*
 * Feeds strings of text and escape sequences to a LocalScreen and checks the cursor, the attribute
 * and the cells that result. Calls take the column first and sequences the row first, both counted
 * from 1 on a screen of 80 by 25. Cursor, colours, window and a half-read sequence carry over from
 * one Render to the next, so the order of the calls within a test matters.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// Rendered on a fresh screen with the cursor put at (start_column, start_row)
// first; the cursor and attribute afterwards are checked.
struct CursorCase {
  const char* name;
  int start_column;
  int start_row;
  std::string input;
  int column;
  int row;
};

// The two counts of 10000 characters guard the parameter parser: the nines must end as a large
// move that stops at column 80, and the "2" behind the separators is lost, so C moves by one, to
// column 2. Tab stops are the multiples of 8, hence 1 to 8 and 8 to 16. In "\x1b[?25l" the "?"
// ends the sequence and "25l" prints, leaving column 4.
TEST(LocalScreenInterpreter, CursorMovesAndClamps) {
  const CursorCase cases[] = {
      {"up 2", 10, 10, "\x1b[2A", 10, 8},
      {"up without count", 10, 10, "\x1b[A", 10, 9},
      {"up 0 counts as 1", 10, 10, "\x1b[0A", 10, 9},
      {"up stops at row 1", 10, 3, "\x1b[99A", 10, 1},
      {"down 3", 10, 10, "\x1b[3B", 10, 13},
      {"down stops at row 25", 10, 20, "\x1b[99B", 10, 25},
      {"right 5 at 78 stops at 80", 78, 5, "\x1b[5C", 80, 5},
      {"right without count", 1, 1, "\x1b[C", 2, 1},
      {"left stops at 1", 3, 5, "\x1b[9D", 1, 5},
      {"H to row;column", 1, 1, "\x1b[7;25H", 25, 7},
      {"f like H", 1, 1, "\x1b[7;25f", 25, 7},
      {"H alone homes", 40, 12, "\x1b[H", 1, 1},
      {"H zeros count as 1", 40, 12, "\x1b[0;0H", 1, 1},
      {"H row only", 40, 12, "\x1b[5H", 1, 5},
      {"H beyond clamps to 25/80", 1, 1, "\x1b[30;90H", 80, 25},
      {"J homes", 40, 12, "\x1b[2J", 1, 1},
      {"save and restore", 1, 1, "\x1b[5;10H\x1b[s\x1b[20;70H\x1b[u", 10, 5},
      {"TAB from column 1", 1, 3, "\t", 8, 3},
      {"TAB from column 8", 8, 3, "\t", 16, 3},
      {"TAB near the end stops at 80", 79, 3, "\t", 80, 3},
      {"form feed homes", 30, 9, "\f", 1, 1},
      {"BS moves left", 5, 2, "\b", 4, 2},
      {"BS stops at column 1", 1, 2, "\b", 1, 2},
      {"CR to column 1", 50, 2, "\r", 1, 2},
      {"LF keeps the column", 50, 2, "\n", 50, 3},
      {"printable advances", 1, 1, "ab", 3, 1},
      {"column 80 wraps", 80, 4, "x", 1, 5},
      {"column 80 of row 25 stays", 80, 25, "x", 80, 25},
      {"ESC then other byte is dropped", 1, 1, "\x1bXab", 3, 1},
      {"unknown final ends the sequence", 1, 1, "\x1b[5Zq", 2, 1},
      {"non-digit ends the sequence, rest printed", 1, 1, "\x1b[?25l", 4, 1},
      {"hostile parameter run", 1, 1, "\x1b[" + std::string(10000, '9') + "C", 80, 1},
      {"hostile separator run", 1, 1, "\x1b[" + std::string(10000, ';') + "2C", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen;
    screen.GotoXY(c.start_column, c.start_row);
    screen.Render(c.input);
    EXPECT_EQ(screen.CursorColumn(), c.column);
    EXPECT_EQ(screen.CursorRow(), c.row);
  }
}

// The attribute byte holds the foreground in bits 0-2, bright in 0x08, the background in bits 4-6
// and blink in 0x80. Bright yellow on blue is thus 0x1E: background 1, then 8 + 6.
struct ColourCase {
  const char* name;
  std::string input;
  uint8_t attribute;
};

// ANSI and PC number red and blue the other way round, so 34 gives 1 and 31 gives 4. Reverse turns
// 0x1E into 0x61: 6 becomes the background, 1 the foreground, and the bright bit goes.
TEST(LocalScreenInterpreter, SelectGraphicRendition) {
  const ColourCase cases[] = {
      {"empty first parameter resets, then bright green", "\x1b[;1;32m", 0x0A},
      {"foreground codes map ANSI to PC", "\x1b[34m", 0x01},
      {"bright kept when the colour changes", "\x1b[1m\x1b[36m", 0x0B},
      {"background", "\x1b[;1;33m\x1b[44m", 0x1E},
      {"cyan background", "\x1b[46m", 0x37},
      {"reset", "\x1b[1;5;31;44m\x1b[0m", 0x07},
      {"no parameter is a reset", "\x1b[1;31m\x1b[m", 0x07},
      {"blink", "\x1b[5m", 0x87},
      {"reverse exchanges and drops bright", "\x1b[1;33;44m\x1b[7m", 0x61},
      {"unknown values ignored", "\x1b[32;4;99;38m", 0x02},
      // Only the first 32 parameter characters are kept: here 32 blanks of
      // ";" (each a reset), the bright and the blue beyond them dropped.
      {"parameters beyond the kept length", "\x1b[1;34m\x1b[" + std::string(40, ';') + "1;34m", 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen;
    // The added X shows that the attribute also reaches the cell, not just the screen's current
    // state.
    screen.Render(c.input + "X");
    EXPECT_EQ(screen.Attribute(), c.attribute);
    EXPECT_EQ(screen.At(1, 1), (Cell{'X', c.attribute}));
  }
}

// The pieces join to "\x1b[1;31mR" and "\x1b[10;20HZ". Numbers are cut between their digits, so
// the parser has to keep an unfinished parameter between calls.
TEST(LocalScreenInterpreter, SequenceSplitAcrossWrites) {
  LocalScreen screen;
  for (std::string part : {"\x1b", "[", "1;3", "1", "mR", "\x1b[1", "0;2", "0H", "Z"})
    screen.Render(part);
  EXPECT_EQ(screen.At(1, 1), (Cell{'R', 0x0C}));
  EXPECT_EQ(screen.At(20, 10), (Cell{'Z', 0x0C}));
}

TEST(LocalScreenInterpreter, ClearsUseTheWindowAndTheCurrentColours) {
  LocalScreen screen;
  // Written before the window is set, because afterwards row 25 is out of the cursor's reach.
  screen.Render("\x1b[25;1Hbottom");
  screen.SetWindow(1, 23);
  screen.Render("\x1b[1;1Htext\x1b[44m\x1b[2J");
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.At(80, 23), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "bottom");  // outside the window

  // The clear left the cursor at home, so six letters end at column 7 and four steps left reach
  // column 3. K then blanks from there on, keeping "ab".
  screen.Render("\x1b[40mabcdef\x1b[4D\x1b[K");
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "ab ");
  EXPECT_EQ(screen.At(3, 1).attribute, 0x07);

  screen.Render("\x1b[30;1H");  // rows beyond the window stay in it
  EXPECT_EQ(screen.CursorScreenRow(), 23);
  screen.Render("\f");
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "bottom");
}

TEST(LocalScreen, ScrollsTheWindowButNotAtTheLastCell) {
  LocalScreen screen;
  screen.Render("top");
  // Z fills the last cell of the full screen, where the cursor stays put instead of wrapping; a
  // wrap would push "top" off row 1.
  screen.Render("\x1b[25;80HZ");
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "top");
  EXPECT_EQ(screen.At(80, 25).character, 'Z');

  screen.Render("\x1b[25;1H\n");  // a line feed on the last row scrolls
  EXPECT_EQ(screen.RowText(24).back(), 'Z');
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "   ");

  LocalScreen windowed;
  windowed.Render("\x1b[24;1Hstatus");
  windowed.SetWindow(1, 23);
  // "status" left the cursor at column 7, and the window pulls it up to row 23 in that column, so
  // "first" covers columns 7 to 11. The wrap after x lifts the line to row 22, while row 24 lies
  // outside the window and stays.
  windowed.Render("first\x1b[23;80Hx");  // wraps at the window's bottom: scroll
  EXPECT_EQ(windowed.RowText(22).substr(6, 5), "first");
  EXPECT_EQ(windowed.RowText(22).back(), 'x');
  EXPECT_EQ(windowed.RowText(24).substr(0, 6), "status");
  EXPECT_EQ(windowed.CursorRow(), 23);
  EXPECT_EQ(windowed.CursorColumn(), 1);
}

TEST(LocalScreen, LineEndGivesABlackNewLineAndKeepsColours) {
  LocalScreen screen;
  screen.Render("\x1b[;1;33m\x1b[44m\x1b[25;1Hlast");
  // On row 25 this has to scroll. The new line takes 0x0E, the current 0x1E without its blue
  // background, yet later text is still drawn in 0x1E.
  screen.LineEnd();
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "last");
  EXPECT_EQ(screen.At(1, 25), (Cell{' ', 0x0E}));  // scrolled in black
  EXPECT_EQ(screen.Attribute(), 0x1E);
}

TEST(LocalScreen, BellIsCountedNotShown) {
  LocalScreen screen;
  screen.Render("\a\aok");
  EXPECT_EQ(screen.BellCount(), 2u);
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "ok ");
}

TEST(LocalScreen, PictureAndAttributesForGoldenTests) {
  LocalScreen screen;
  screen.Render("\x1b[;1;37m\x1b[44mHi");
  std::string picture = screen.Picture();
  // Each of the 25 rows takes 81 characters, one more than its 80 cells.
  EXPECT_EQ(picture.size(), 81u * 25u);
  EXPECT_EQ(picture.substr(0, 3), "Hi ");
  // Two hex digits stand for a cell: H and i in 1F, then an untouched cell in 07.
  EXPECT_EQ(screen.RowAttributes(1).substr(0, 6), "1F1F07");
}

}  // namespace
}  // namespace kw
