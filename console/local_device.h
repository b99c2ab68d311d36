// LocalDevice: the console's device on the local screen alone, for the sysop
// commands and the editor. Text uses the screen's own colour, cursor and clear
// operations (no ANSI interpretation, no caller); the screen is presented on
// the terminal before every wait; keys come from the local keyboard with no
// time limit.
#pragma once

#include <optional>

#include "console/device.h"
#include "platform/clock.h"
#include "platform/local_terminal.h"
#include "platform/screen.h"

namespace kw {

class LocalDevice final : public ConsoleDevice {
 public:
  LocalDevice(LocalScreen& screen, LocalTerminal& terminal, Clock& clock)
      : screen_(screen), terminal_(terminal), clock_(clock) {}

  void Write(std::string_view text) override { screen_.PutText(text); }
  void WriteLn(std::string_view text) override;
  void WriteChar(char character) override;
  void NewLine() override { screen_.LineEnd(); }
  void GotoXY(int column, int row) override { screen_.GotoXY(column, row); }
  void ClearScreen() override;
  void ClearEol() override;
  void Foreground(int colour) override { screen_.SetForeground(colour & 0x0F); }
  void Background(int colour) override;
  void Color(int foreground, int background) override;
  void WriteCodes(std::string_view text) override { WriteCaretCodes(*this, text); }
  int CursorColumn() const override { return screen_.CursorColumn(); }
  int CursorRow() const override { return screen_.CursorRow(); }
  int CurrentForeground() const override { return screen_.Foreground(); }
  int CurrentBackground() const override { return screen_.Background(); }
  Key ReadKey() override;
  bool KeyPending() override;
  void Pause(int milliseconds) override;
  void RefreshStatus() override {}

  // Draws the screen on the terminal.
  void Present() { terminal_.Present(screen_); }

 private:
  // Moves a key that has arrived into held_, without waiting.
  void PollOnce();

  LocalScreen& screen_;
  LocalTerminal& terminal_;
  Clock& clock_;
  std::optional<LocalKey> held_;
};

}  // namespace kw
