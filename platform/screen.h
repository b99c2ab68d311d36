// The local screen: an 80 x 25 grid of code page 437 bytes with PC colour
// attributes, a cursor, a window of rows and the door layer's own small ANSI
// interpreter. It lives in memory in every mode; a LocalTerminal draws it on a
// real terminal when there is one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// PC colour numbers 0..7 hold blue in bit 0 and red in bit 2, ANSI colour
// indexes red in bit 0 and blue in bit 2: one table, which swaps the two bits,
// turns either into the other.
inline constexpr int kPcAnsiColourSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int AnsiIndexOfPcColour(int pc_colour) { return kPcAnsiColourSwap[pc_colour & 0x07]; }
constexpr int PcColourOfAnsiIndex(int ansi_index) { return kPcAnsiColourSwap[ansi_index & 0x07]; }

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;  // PC attribute: blink<<7 | background<<4 | foreground
  bool operator==(const Cell&) const = default;
};

class LocalScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  LocalScreen();

  // --- Text attribute (PC colours) ---
  void SetForeground(int colour);  // 0..15
  void SetBackground(int colour);  // 0..7
  void SetBlink(bool on);
  int Foreground() const;
  int Background() const;
  uint8_t Attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }

  // --- Window: rows top..bottom (1-based, inclusive), full width ---
  void SetWindow(int top, int bottom);
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }

  // --- Cursor, relative to the window (1-based) ---
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_ - window_top_ + 1; }
  // Absolute screen row of the cursor.
  int CursorScreenRow() const { return row_; }
  void GotoXY(int column, int row);  // window-relative; clamped to the window
  // The PC's cursor shape: shown (the start) or hidden (a full-screen tool
  // that has no place for it).
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool CursorVisible() const { return cursor_visible_; }

  // --- Plain screen operations (no ANSI interpretation) ---
  void ClearWindow();  // with the current attribute; cursor to the window's top left
  void ClearToEndOfLine();
  // Writes one byte at the cursor; BEL, BS, CR and LF act as control
  // characters; writing past column 80 wraps, past the window's last row
  // scrolls the window, except at column 80 of row 25.
  void PutByte(uint8_t byte);
  void PutText(std::string_view text);
  // DoorWriteLn's local line end: background black for the new line, cursor
  // down one row (scrolling the window) and to column 1, colours restored.
  void LineEnd();

  // --- The door layer's ANSI interpreter: bytes as the caller receives them ---
  void Render(std::string_view bytes);
  void RenderByte(uint8_t byte);

  // --- Direct access (status line, chat dump, tests) ---
  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  void Set(int column, int row, Cell cell) { cells_[row - 1][column - 1] = cell; }
  using Row = std::array<Cell, kColumns>;
  using Grid = std::array<Row, kRows>;
  const Grid& Cells() const { return cells_; }
  void SetCells(const Grid& cells) { cells_ = cells; }
  void SetRow(int row, const Row& cells) { cells_[row - 1] = cells; }

  // Row as 80 bytes of text (code page 437).
  std::string RowText(int row) const;
  // All 25 rows, each 80 bytes, each followed by '\n'.
  std::string Picture() const;
  // Row's attributes as 80 two-digit hex values "1F1F..." for golden tests.
  std::string RowAttributes(int row) const;
  // BEL bytes written so far (a terminal view rings the real bell for each).
  uint64_t BellCount() const { return bell_count_; }

 private:
  enum class ParserState { kIdle, kAfterEscape, kInSequence };
  void ExecuteSequence(uint8_t final_byte);
  void ScrollWindowUp();
  void NewLine();  // down one row, scrolling the window at its bottom
  void PutCell(uint8_t byte);  // PutByte of a byte that is no control character
  void SelectGraphicRendition(int value);

  Grid cells_{};
  uint8_t attribute_ = 0x07;
  int window_top_ = 1;
  int window_bottom_ = kRows;
  int column_ = 1;
  int row_ = 1;  // absolute screen row
  bool cursor_visible_ = true;
  ParserState state_ = ParserState::kIdle;
  std::string parameters_;
  int saved_column_ = 1;
  int saved_row_ = 1;
  uint64_t bell_count_ = 0;
};

}  // namespace kw
