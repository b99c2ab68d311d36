// What the console layer writes to and reads keys from. The door layer
// implements it for a visit; LocalDevice (ui/local_device.h) implements it
// on the local screen alone for the sysop commands and the editor, so the
// console never depends on the door.
#pragma once

#include <string_view>

#include "console/key.h"

namespace kw {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLn(std::string_view text) = 0;
  virtual void WriteChar(char character) = 0;
  // Writes the characters one after the other, each as a Write of it alone
  // would; a device may take them in fewer steps to the same effect.
  virtual void WriteEach(std::string_view characters) {
    for (size_t i = 0; i < characters.size(); ++i) Write(characters.substr(i, 1));
  }
  virtual void NewLine() = 0;
  virtual void GotoXY(int column, int row) = 0;
  virtual void ClearScreen() = 0;
  virtual void ClearEol() = 0;
  virtual void Foreground(int colour) = 0;
  virtual void Background(int colour) = 0;
  virtual void Color(int foreground, int background) = 0;
  // Caret-backslash colour codes ("^\02", "^\CL", "^\LF").
  virtual void WriteCodes(std::string_view text) = 0;
  // Cursor of the local screen (window-relative) and the colours last sent.
  virtual int CursorColumn() const = 0;
  virtual int CursorRow() const = 0;
  virtual int CurrentForeground() const = 0;
  virtual int CurrentBackground() const = 0;
  // Waits for one key and returns it; may end the run instead.
  virtual Key ReadKey() = 0;
  virtual bool KeyPending() = 0;
  // Waits; keys typed meanwhile stay queued. Output is flushed first.
  virtual void Pause(int milliseconds) = 0;
  // Redraws the sysop's status line (MorePrompt does before its wait).
  virtual void RefreshStatus() = 0;
};

// Carries out a text with caret-backslash codes on a device: "^\CL" clears
// the screen, "^\LF" ends the line, "^\bf" sets background digit b (0..7)
// and foreground hex digit f (an invalid digit leaves its half unchanged);
// every other character is written alone. A code cut short by the end of the
// text is dropped.
void WriteCaretCodes(ConsoleDevice& device, std::string_view text);

}  // namespace kw
