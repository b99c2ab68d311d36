// Colour-code and tilde-command translation, the colour-coded writes, the
// menu key reader and the MORE prompt. Everything reaches the caller through a
// ConsoleDevice: the door during a visit, the local screen for the tools.
#include "console/console.h"

#include "platform/ascii.h"

#include <algorithm>
#include <optional>

namespace kw {

namespace {

// The host game's colour codes: the character after the backtick (upper-cased)
// and the tilde command it becomes.
struct ColourCode {
  char character;
  const char* tilde_command;
};
constexpr ColourCode kColourCodes[] = {
    {'1', "~C01"}, {'2', "~C02"}, {'3', "~C03"}, {'4', "~C04"}, {'5', "~C05"},
    {'6', "~C06"}, {'7', "~C07"}, {'8', "~C08"}, {'9', "~C09"}, {'0', "~C0A"},
    {'!', "~C0B"}, {'@', "~C0C"}, {'#', "~C0D"}, {'$', "~C0E"}, {'%', "~C0F"},
};
// "`B" is removed with its letter and changes nothing.
constexpr char kRemovedCode = 'B';

// A hex digit in either case; any other character counts as 0.
int HexValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  char upper = UpperAscii(character);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 0;
}

std::optional<int> StrictHexValue(char character) {
  char upper = UpperAscii(character);
  if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F')) return HexValue(upper);
  return std::nullopt;
}

// Two characters read as a decimal number: leading blanks skipped, digits up
// to the first other character; no digits give 0.
int DecimalOperand(std::string_view operand) {
  size_t i = 0;
  while (i < operand.size() && operand[i] == ' ') ++i;
  int value = 0;
  for (; i < operand.size() && operand[i] >= '0' && operand[i] <= '9'; ++i)
    value = value * 10 + (operand[i] - '0');
  return value;
}

// Length of the tilde command starting at text[0] == '~' (the "~" alone
// before any other character), or 0 when the text ends before its operands.
size_t TildeCommandLength(std::string_view text) {
  if (text.size() < 2) return 0;
  size_t length = 1;
  switch (UpperAscii(text[1])) {
    case 'B':
    case 'F':
      length = 3;
      break;
    case 'C':
    case 'X':
    case 'Y':
      length = 4;
      break;
    case 'W':
    case 'Z':
      length = 2;
      break;
    default:
      return 1;
  }
  return text.size() >= length ? length : 0;
}

// Carries out one complete tilde command (length from TildeCommandLength).
void CarryOutTilde(ConsoleDevice& device, std::string_view command) {
  switch (UpperAscii(command[1])) {
    case 'B':
      device.Background(HexValue(command[2]));
      break;
    case 'F':
      device.Foreground(HexValue(command[2]));
      break;
    case 'C': {
      // A background of 8 or more would be a blinking pair; the door's
      // colours have no blink, so the pair is shown without it.
      int background = HexValue(command[2]);
      if (background >= 8) background -= 8;
      device.Foreground(HexValue(command[3]));
      device.Background(background);
      break;
    }
    case 'W':
      device.ClearScreen();
      break;
    case 'X':
      device.GotoXY(DecimalOperand(command.substr(2, 2)), device.CursorRow());
      break;
    case 'Y':
      device.GotoXY(device.CursorColumn(), DecimalOperand(command.substr(2, 2)));
      break;
    case 'Z':
      device.ClearEol();
      break;
    default:
      break;  // "~" before a plain character: the "~" is dropped
  }
}

}  // namespace

std::string BacktickToTilde(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 2);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '`') {
      // The text up to the next code as it is.
      const size_t run = std::min(text.find('`', i), text.size()) - i;
      result.append(text.substr(i, run));
      i += run;
      continue;
    }
    // A backtick at the very end has no code to give: it is dropped.
    if (i + 1 == text.size()) break;
    char code = UpperAscii(text[i + 1]);
    const ColourCode* found = nullptr;
    for (const ColourCode& entry : kColourCodes)
      if (entry.character == code) found = &entry;
    if (found) {
      result += found->tilde_command;
      i += 2;
    } else if (code == kRemovedCode) {
      i += 2;
    } else {
      // Only the backtick goes; the character after it is read on its own,
      // so a second backtick starts a code of its own.
      i += 1;
    }
  }
  return result;
}

std::string StripTilde(std::string_view text, BacktickCodes backtick_codes) {
  std::string translated =
      backtick_codes == BacktickCodes::kOn ? BacktickToTilde(text) : std::string(text);
  std::string_view rest = translated;
  std::string visible;
  while (!rest.empty()) {
    if (rest.front() != '~') {
      visible += rest.front();
      rest.remove_prefix(1);
      continue;
    }
    size_t length = TildeCommandLength(rest);
    if (length == 0) break;  // cut short by the end of the text
    rest.remove_prefix(length);
  }
  return visible;
}

void WriteCaretCodes(ConsoleDevice& device, std::string_view text) {
  constexpr size_t kCodeLength = 4;
  while (!text.empty()) {
    if (text.size() >= 2 && text[0] == '^' && text[1] == '\\') {
      if (text.size() < kCodeLength) return;  // no operands left
      std::string_view operands = text.substr(2, 2);
      if (operands == "CL") {
        device.ClearScreen();
      } else if (operands == "LF") {
        device.NewLine();
      } else {
        // Foreground first: the foreground sequence resets the background.
        if (std::optional<int> foreground = StrictHexValue(operands[1]))
          device.Foreground(*foreground);
        if (operands[0] >= '0' && operands[0] <= '7') device.Background(operands[0] - '0');
      }
      text.remove_prefix(kCodeLength);
      continue;
    }
    device.WriteChar(text.front());
    text.remove_prefix(1);
  }
}

std::string Console::RenderTilde(std::string_view text) {
  std::string translated = backtick_codes_on_ ? BacktickToTilde(text) : std::string(text);
  if (translated.find('~') == std::string::npos) return translated;
  std::string_view rest = translated;
  while (!rest.empty()) {
    if (rest.front() != '~') {
      // The text up to the next command goes one character at a time.
      const size_t run = std::min(rest.find('~'), rest.size());
      device_->WriteEach(rest.substr(0, run));
      rest.remove_prefix(run);
      continue;
    }
    size_t length = TildeCommandLength(rest);
    if (length == 0) break;  // an incomplete command at the end writes nothing
    CarryOutTilde(*device_, rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return {};
}

void Console::WriteColor(std::string_view text) {
  std::string rest = RenderTilde(text);
  if (!rest.empty()) device_->Write(rest);
}

void Console::WriteColorLine(std::string_view text) { device_->WriteLn(RenderTilde(text)); }

void Console::WriteCenteredLine(std::string_view text) {
  int column = 40 - static_cast<int>(StripTilde(text).size() / 2);
  // A text wider than the screen starts at its left edge.
  if (column < 1) column = 1;
  device_->GotoXY(column, device_->CursorRow());
  device_->WriteLn(RenderTilde(text));
}

void Console::BlankLines(int count) {
  for (int i = 0; i < count; ++i) device_->NewLine();
}

char Console::GetKeyFrom(std::string_view keys) {
  for (;;) {
    const Key key = device_->ReadKey();
    if (!key.IsCharacter() || key.character() == 0) continue;  // extended keys never match
    const char character = UpperAscii(static_cast<char>(key.character()));
    if (keys.find(character) != std::string_view::npos) return character;
  }
}

void Console::EchoChoice(char key) {
  std::string line = "  `$";
  line += key;
  WriteColorLine(line);
  Pause(1500);
}

void Console::FlushInput() {
  while (device_->KeyPending()) device_->ReadKey();
}

void Console::MorePrompt() {
  constexpr std::string_view kPrompt = "^\\02  <^\\0AMORE^\\02>";
  constexpr int kPromptBlankWidth = 12;
  FlushInput();
  int foreground = device_->CurrentForeground();
  int background = device_->CurrentBackground();
  int column = device_->CursorColumn();
  int row = device_->CursorRow();
  device_->WriteCodes(kPrompt);
  device_->Color(foreground, background);
  device_->GotoXY(column, row);
  device_->RefreshStatus();
  device_->ReadKey();
  FlushInput();
  device_->Write(std::string(kPromptBlankWidth, ' '));
  device_->GotoXY(column, row);
}

}  // namespace kw
