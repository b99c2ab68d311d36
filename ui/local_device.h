// LocalDevice: the console's device on the local screen alone, for the sysop
// commands and the editor. Text goes through a LocalWriter; the screen is
// presented on the terminal before every wait; keys come from the local
// keyboard with no time limit.
#pragma once

#include <optional>

#include "console/device.h"
#include "platform/clock.h"
#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "ui/local_writer.h"

namespace kw {

class LocalDevice final : public ConsoleDevice {
 public:
  // Without a terminal nothing is drawn and every key wait is Enter.
  LocalDevice(LocalScreen& screen, LocalTerminal* terminal, Clock& clock,
              LocalWriter::Copy copy = LocalWriter::Copy::kNone)
      : writer_(screen, terminal, copy), terminal_(terminal), clock_(clock) {}

  void Write(std::string_view text) override { writer_.Write(text); }
  void WriteLn(std::string_view text) override { writer_.Line(text); }
  void WriteChar(char character) override { writer_.WriteChar(character); }
  void NewLine() override { writer_.NewLine(); }
  void GotoXY(int column, int row) override { writer_.GotoXY(column, row); }
  void ClearScreen() override { writer_.Clear(); }
  void ClearEol() override { writer_.ClearEol(); }
  void Foreground(int colour) override { writer_.Foreground(colour); }
  void Background(int colour) override { writer_.Background(colour); }
  void Color(int foreground, int background) override;
  void WriteCodes(std::string_view text) override { WriteCaretCodes(*this, text); }
  int CursorColumn() const override { return writer_.screen().CursorColumn(); }
  int CursorRow() const override { return writer_.screen().CursorRow(); }
  int CurrentForeground() const override { return writer_.screen().Foreground(); }
  int CurrentBackground() const override { return writer_.screen().Background(); }
  Key ReadKey() override;
  bool KeyPending() override;
  void Pause(int milliseconds) override;
  void RefreshStatus() override {}

  LocalWriter& writer() { return writer_; }
  // Draws the screen on the terminal.
  void Present() { writer_.Present(); }

 private:
  LocalWriter writer_;
  LocalTerminal* terminal_;
  Clock& clock_;
  // A key KeyPending has taken from the terminal, not yet read.
  std::optional<Key> held_;
};

}  // namespace kw
