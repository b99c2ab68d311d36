// Colour-coded text placed at a column and row of the local screen, for
// full-screen forms: labels and values written where a layout table puts
// them, and one value rewritten in place without redrawing the form.
#pragma once

#include <string_view>

#include "console/console.h"

namespace kw {

// Whether the text is followed by a line end.
enum class TextEnd { kText, kLine };

// Writes `text` at (column, row), or where the cursor stands when column is
// 0, through the console (colour codes and tilde commands carried out).
void WriteAt(Console& console, int column, int row, std::string_view text, TextEnd end);

// Blanks the old value at (column, row), at least `blank_width` cells and
// never fewer than the old text shows, then writes the new one there.
void RewriteAt(Console& console, int column, int row, int blank_width, std::string_view old_text,
               std::string_view new_text);

}  // namespace kw
