// (Header only: the test programs glob only their *_test.cpp files.)
//
// A screen's cells as text, row by row with its colours, so two screens
// compare cell for cell and a failure shows where they differ.
#pragma once

#include <string>

#include "platform/screen.h"

namespace kw {

inline std::string CellsAsText(const LocalScreen& screen) {
  std::string text;
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    text += screen.RowText(row) + " | " + screen.RowAttributes(row) + "\n";
  return text;
}

}  // namespace kw
