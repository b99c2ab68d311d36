// The local screen's ANSI interpreter: any bytes a caller's screen is drawn
// with, on the whole screen and on the window above a status line.
#include "fuzz_support.h"
#include "platform/screen.h"

namespace {

using kw::LocalScreen;

void CheckCursor(const LocalScreen& screen) {
  FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= LocalScreen::kColumns);
  FUZZ_CHECK(screen.CursorScreenRow() >= screen.WindowTop());
  FUZZ_CHECK(screen.CursorScreenRow() <= screen.WindowBottom());
  FUZZ_CHECK(screen.WindowTop() >= 1 && screen.WindowBottom() <= LocalScreen::kRows);
}

void RenderInWindow(std::string_view bytes, int top, int bottom) {
  LocalScreen screen;
  screen.SetWindow(top, bottom);
  for (char byte : bytes) {
    screen.RenderByte(static_cast<uint8_t>(byte));
    CheckCursor(screen);
  }
  // Rows outside the window are never written.
  const LocalScreen::Grid& cells = screen.Cells();
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    if (row >= top && row <= bottom) continue;
    for (const kw::Cell& cell : cells[static_cast<size_t>(row - 1)]) FUZZ_CHECK(cell == kw::Cell{});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  RenderInWindow(bytes, 1, LocalScreen::kRows);
  RenderInWindow(bytes, 1, LocalScreen::kRows - 1);
  RenderInWindow(bytes, 3, 12);
  return 0;
}
