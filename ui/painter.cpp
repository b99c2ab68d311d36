#include "ui/painter.h"

#include <algorithm>

namespace kw {

void Painter::ClearFrom(int column, int row) {
  for (int c = std::max(column, 1); c <= LocalScreen::kColumns; ++c)
    screen_.Set(c, row, Cell{' ', attribute_});
}

void Painter::Text(int column, int row, std::string_view text) {
  if (column < 1) {
    // Starts left of the screen: the part before column 1 is not shown.
    const size_t skip = static_cast<size_t>(1 - column);
    text = skip < text.size() ? text.substr(skip) : std::string_view();
    column = 1;
  }
  for (char c : text) {
    if (column > LocalScreen::kColumns) break;
    screen_.Set(column++, row, Cell{static_cast<uint8_t>(c), attribute_});
  }
}

}  // namespace kw
