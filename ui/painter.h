// Painter: text painted straight into the cells of the local screen in one
// attribute, without moving the cursor. Control bytes show as their glyphs
// and the last cell of row 25 never scrolls the screen, so status lines,
// frames and dialogs can be drawn anywhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace kw {

class Painter {
 public:
  Painter(LocalScreen& screen, uint8_t attribute) : screen_(screen), attribute_(attribute) {}

  void ClearRow(int row) { ClearFrom(1, row); }
  // Blanks from `column` to the end of the row.
  void ClearFrom(int column, int row);
  // The text from (column, row); what falls off either side is not shown.
  void Text(int column, int row, std::string_view text);
  // Text whose last character stands at `last_column`.
  void TextEndingAt(int last_column, int row, std::string_view text) {
    Text(last_column - static_cast<int>(text.size()) + 1, row, text);
  }

 private:
  LocalScreen& screen_;
  uint8_t attribute_;
};

}  // namespace kw
