// Turns the difference between two local-screen grids into the bytes that
// make a real terminal show the new one: only changed cells are written, with
// the fewest cursor moves and colour changes the simple walk finds. Pure: no
// descriptor is touched, so a frame can be tested by feeding it back into a
// LocalScreen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace kw {

enum class TerminalEncoding { kUtf8, kCp437 };

// UTF-8 when LC_ALL, else LC_CTYPE, else LANG names a UTF-8 locale.
TerminalEncoding EncodingFromLocale();

// DECTCEM: the terminal's cursor shown or hidden.
inline constexpr const char* kShowCursor = "\x1b[?25h";
inline constexpr const char* kHideCursor = "\x1b[?25l";

// The alternate screen (mode 1049), as full-screen programs use it: entered
// with the sysop's screen and cursor saved and a blank screen to draw on;
// left with plain colours, the cursor shown and the sysop's screen back as
// it was (the leaving bytes are the last a run writes to its screen).
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h\x1b[0m\x1b[2J";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The SGR sequence that selects a PC attribute on an ANSI terminal.
std::string SgrForAttribute(uint8_t attribute);

class TerminalView {
 public:
  explicit TerminalView(TerminalEncoding encoding) : encoding_(encoding) {}

  // Bytes that turn the terminal's picture (the last frame; unknown before
  // the first, when every cell is drawn) into `screen`, ending with the
  // cursor at the screen's cursor.
  std::string Frame(const LocalScreen& screen);

  // Forgets what the terminal shows, so the next frame draws every cell.
  void Invalidate() { drawn_ = false; }
  // True when the last frame left the terminal's cursor hidden.
  bool CursorHidden() const { return !cursor_visible_; }

 private:
  void AppendCell(const Cell& cell, std::string& out) const;

  TerminalEncoding encoding_;
  bool drawn_ = false;
  LocalScreen::Grid shown_{};
  uint64_t bells_rung_ = 0;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool cursor_visible_ = true;  // a terminal starts with its cursor shown
};

}  // namespace kw
