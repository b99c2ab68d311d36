#include "platform/terminal_view.h"

#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

namespace kw {

namespace {

// At most this many bells per frame: a flood of BEL bytes is not a concert.
constexpr uint64_t kMaxBellsPerFrame = 2;

bool NamesUtf8(std::string_view locale) {
  for (std::string_view spelling : {"UTF-8", "utf-8", "UTF8", "utf8"})
    if (locale.find(spelling) != std::string_view::npos) return true;
  return false;
}

void AppendCursorMove(int column, int row, std::string& out) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

}  // namespace

TerminalEncoding EncodingFromLocale() {
  // The first of these that is set and not empty decides, as setlocale does.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return NamesUtf8(value) ? TerminalEncoding::kUtf8 : TerminalEncoding::kCp437;
  }
  return TerminalEncoding::kCp437;
}

std::string SgrForAttribute(uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & 0x08) sgr += ";1";
  if (attribute & 0x80) sgr += ";5";
  sgr += ";3";
  sgr += static_cast<char>('0' + AnsiIndexOfPcColour(attribute));
  sgr += ";4";
  sgr += static_cast<char>('0' + AnsiIndexOfPcColour(attribute >> 4));
  sgr += 'm';
  return sgr;
}

void TerminalView::AppendCell(const Cell& cell, std::string& out) const {
  if (encoding_ == TerminalEncoding::kUtf8) {
    AppendCp437AsUtf8(cell.character, out);
    return;
  }
  // A code page 437 terminal would act on control bytes; show them blank.
  uint8_t byte = cell.character;
  out.push_back(byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte));
}

std::string TerminalView::Frame(const LocalScreen& screen) {
  std::string out;
  const LocalScreen::Grid& cells = screen.Cells();
  // Where the terminal's cursor is (0: unknown) and its colours (-1:
  // unknown: every frame sets them before its first cell).
  int at_column = drawn_ ? cursor_column_ : 0, at_row = drawn_ ? cursor_row_ : 0;
  int attribute = -1;
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    for (int column = 1; column <= LocalScreen::kColumns; ++column) {
      const Cell& cell = cells[row - 1][column - 1];
      if (drawn_ && shown_[row - 1][column - 1] == cell) continue;
      if (at_column != column || at_row != row) AppendCursorMove(column, row, out);
      if (attribute != cell.attribute) {
        out += SgrForAttribute(cell.attribute);
        attribute = cell.attribute;
      }
      AppendCell(cell, out);
      // After the last column a terminal's cursor position is its own
      // business (pending wrap); move explicitly next time.
      at_column = column < LocalScreen::kColumns ? column + 1 : 0;
      at_row = row;
    }
  }
  shown_ = cells;
  drawn_ = true;
  uint64_t bells = screen.BellCount() - bells_rung_;
  for (uint64_t i = 0; i < bells && i < kMaxBellsPerFrame; ++i) out += '\a';
  bells_rung_ = screen.BellCount();
  cursor_row_ = screen.CursorScreenRow();
  cursor_column_ = screen.CursorColumn();
  if (at_column != cursor_column_ || at_row != cursor_row_)
    AppendCursorMove(cursor_column_, cursor_row_, out);
  if (screen.CursorVisible() != cursor_visible_) {
    out += screen.CursorVisible() ? kShowCursor : kHideCursor;
    cursor_visible_ = screen.CursorVisible();
  }
  return out;
}

}  // namespace kw
