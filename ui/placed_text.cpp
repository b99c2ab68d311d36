#include "ui/placed_text.h"

#include <algorithm>
#include <string>

namespace kw {

void WriteAt(Console& console, int column, int row, std::string_view text, TextEnd end) {
  if (column > 0) console.GotoColRow(column, row);
  if (end == TextEnd::kLine)
    console.WriteColorLine(text);
  else
    console.WriteColor(text);
}

void RewriteAt(Console& console, int column, int row, int blank_width, std::string_view old_text,
               std::string_view new_text) {
  // An old value wider than the usual blank (a stored value outside what
  // the form lets one type) goes whole.
  const int shown = static_cast<int>(console.StripTilde(old_text).size());
  console.GotoColRow(column, row);
  console.WriteColor(std::string(static_cast<size_t>(std::max(blank_width, shown)), ' '));
  console.GotoColRow(column, row);
  console.WriteColor(new_text);
}

}  // namespace kw
