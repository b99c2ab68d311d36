// LocalWriter: plain text on the local screen, with the screen's own colour,
// cursor and clear operations (no ANSI interpretation, no caller). Every
// writer of the local screen goes through it: the console's LocalDevice, the
// program entry's screens and the door's messages for the sysop.
#pragma once

#include <string_view>

#include "platform/local_terminal.h"
#include "platform/screen.h"

namespace kw {

class LocalWriter {
 public:
  // kAlsoToSysop: every line also goes to the terminal's sysop report, which
  // writes it to standard error when no terminal shows the local screen.
  enum class Copy { kNone, kAlsoToSysop };

  LocalWriter(LocalScreen& screen, LocalTerminal* terminal, Copy copy = Copy::kNone)
      : screen_(screen), terminal_(terminal), copy_(copy) {}

  LocalScreen& screen() { return screen_; }
  const LocalScreen& screen() const { return screen_; }

  void Write(std::string_view text) { screen_.PutText(text); }
  void WriteChar(char character) { screen_.PutByte(static_cast<uint8_t>(character)); }
  // The text, then the line end (the new line starts in black).
  void Line(std::string_view text);
  // A line holding one blank, so it shows the current background.
  void Blank() { Line(" "); }
  void NewLine() { screen_.LineEnd(); }
  void GotoXY(int column, int row) { screen_.GotoXY(column, row); }
  // Clearing works in black, as the door's clear does.
  void Clear();
  void ClearEol();
  void Foreground(int colour) { screen_.SetForeground(colour & 0x0F); }
  // Backgrounds above 7 do nothing.
  void Background(int colour);
  // A PC text colour on black.
  void Colour(int foreground);
  // Draws the screen on the terminal.
  void Present();

 private:
  LocalScreen& screen_;
  LocalTerminal* terminal_;
  Copy copy_;
};

}  // namespace kw
