// A framed box: a single-line code page 437 frame (┌─┐ │ │ └─┘) around a
// blank inside. FrameLines gives the frame's three kinds of row as text, for
// screens that send it through a console; DrawFramedBox paints a box on the
// local screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace kw {

struct FrameLines {
  std::string top;     // ┌ ─… ┐
  std::string middle;  // │ blanks │
  std::string bottom;  // └ ─… ┘
};

// The rows of a frame around `inside_width` columns.
FrameLines FrameOf(int inside_width);

// Where a box stands: its top left corner and its outer size, frame included.
struct BoxArea {
  int column = 1;
  int row = 1;
  int width = 2;   // at least 2: the two sides
  int height = 2;  // at least 2: top and bottom
};

// Paints the frame and blanks its inside in `attribute`; the cursor does not
// move. Parts off the screen are not drawn.
void DrawFramedBox(LocalScreen& screen, const BoxArea& area, uint8_t attribute);

}  // namespace kw
