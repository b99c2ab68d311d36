// Colour-coded output and key input for every screen of a visit: the host
// game's backtick colour codes, the layer's own tilde commands, the MORE
// prompt, pauses and the menu key reader.
#pragma once

#include <string>
#include <string_view>

#include "console/device.h"

namespace kw {

// Colour-code and tilde-command translation (pure).
std::string BacktickToTilde(std::string_view text);
// Whether the host game's backtick colour codes are read as codes or pass as
// text.
enum class BacktickCodes { kOff, kOn };
// Visible characters of a text (backtick colour codes translated when on).
std::string StripTilde(std::string_view text, BacktickCodes backtick_codes);

class Console {
 public:
  explicit Console(ConsoleDevice& device) : device_(&device) {}

  ConsoleDevice& device() { return *device_; }
  void SetDevice(ConsoleDevice& device) { device_ = &device; }

  void ConsoleReset() { backtick_codes_on_ = false; }
  void SetBacktickCodesOn(bool on) { backtick_codes_on_ = on; }
  bool BacktickCodesOn() const { return backtick_codes_on_; }

  // Writes what it can of the text (tilde commands carried out) and returns
  // the part still to be written in one piece.
  std::string RenderTilde(std::string_view text);
  std::string StripTilde(std::string_view text) const {
    return kw::StripTilde(text, backtick_codes_on_ ? BacktickCodes::kOn : BacktickCodes::kOff);
  }

  void WriteColor(std::string_view text);
  void WriteColorLine(std::string_view text);
  void WriteCenteredLine(std::string_view text);
  void BlankLines(int count);
  void GotoColRow(int column, int row) { device_->GotoXY(column, row); }
  void ClearScreen() { device_->ClearScreen(); }

  // Input side.
  char GetKeyFrom(std::string_view keys);
  void EchoChoice(char key);
  void FlushInput();
  void MorePrompt();
  void Pause(int milliseconds) { device_->Pause(milliseconds); }

 private:
  ConsoleDevice* device_;
  bool backtick_codes_on_ = false;
};

}  // namespace kw
