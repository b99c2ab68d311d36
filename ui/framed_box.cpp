#include "ui/framed_box.h"

#include <algorithm>

#include "ui/painter.h"

namespace kw {

namespace {
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4', kVertical = '\xB3';
}  // namespace

FrameLines FrameOf(int inside_width) {
  const size_t width = static_cast<size_t>(std::max(inside_width, 0));
  const std::string rule(width, kHorizontal);
  return FrameLines{kTopLeft + rule + kTopRight, kVertical + std::string(width, ' ') + kVertical,
                    kBottomLeft + rule + kBottomRight};
}

void DrawFramedBox(LocalScreen& screen, const BoxArea& area, uint8_t attribute) {
  const FrameLines frame = FrameOf(area.width - 2);
  Painter paint(screen, attribute);
  const int last_row = area.row + std::max(area.height, 2) - 1;
  for (int row = std::max(area.row, 1); row <= std::min(last_row, LocalScreen::kRows); ++row) {
    const std::string& line = row == area.row ? frame.top : row == last_row ? frame.bottom : frame.middle;
    paint.Text(area.column, row, line);
  }
}

}  // namespace kw
