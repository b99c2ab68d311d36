// Door output: colours as ANSI SGR sequences, cursor moves, caret-backslash
// codes and text files. Every byte goes through Send, so the local screen
// renders exactly what the caller receives.
#include <string>

#include "door/door.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace kw {

namespace {

constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

// Texts in memory hold at most 255 characters; longer file lines are cut.
constexpr size_t kMaxLineLength = 255;

}  // namespace

void Door::DoorWrite(std::string_view text) { Send(text); }

void Door::DoorWriteLn(std::string_view text) {
  screen_.Render(text);
  // The local line end keeps the new line black, as a PC screen scrolls it in.
  screen_.LineEnd();
  if (!info_.LocalMode && connection_) {
    SendToCaller(text);
    SendToCaller("\r\n");
  }
}

void Door::DoorWriteChar(char character) { Send(std::string_view(&character, 1)); }

void Door::DoorNewLine() { DoorWriteLn({}); }

void Door::DoorWriteLines(int count) {
  for (int i = 0; i < count; ++i) DoorNewLine();
}

void Door::DoorGotoXY(int column, int row) {
  Send("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f");
}

void Door::DoorClearScreen() {
  DoorBackground(kBlack);
  // The PC's ANSI driver homes the cursor on ESC[2J; VT100-family terminals
  // do not, so the home is sent as well.
  Send("\x1b[2J\x1b[H");
}

void Door::DoorClearEol() {
  DoorBackground(kBlack);
  Send("\x1b[K");
}

void Door::DoorForeground(int colour) {
  colour &= 0x0F;
  output_.SetFore(colour);
  // The empty first parameter resets the terminal, so every foreground change
  // also sets the background to black and ends bright and blink.
  const char index = static_cast<char>('0' + AnsiIndexOfPcColour(colour));
  const char bright[] = {'\x1b', '[', ';', '1', ';', '3', index, 'm'};
  const char plain[] = {'\x1b', '[', ';', '3', index, 'm'};
  Send(colour >= 8 ? std::string_view(bright, sizeof bright) : std::string_view(plain, sizeof plain));
}

void Door::DoorBackground(int colour) {
  if (colour < 0 || colour > 7) return;
  const char sequence[] = {'\x1b', '[', '4', static_cast<char>('0' + AnsiIndexOfPcColour(colour)), 'm'};
  if (output_.CurrentFore() == kLightGrey && colour == kBlack)
    Send("\x1b[0m");  // the terminal's own default: light grey on black
  else
    Send(std::string_view(sequence, sizeof sequence));
  output_.SetBack(colour);
}

void Door::DoorColor(int foreground, int background) {
  DoorForeground(foreground);
  DoorBackground(background);
}

void Door::DoorWriteCodes(std::string_view text) { WriteCaretCodes(*this, text); }

std::string Door::DoorCenterText(std::string_view text) {
  int indent = 40 - static_cast<int>(text.size() / 2);
  std::string centred(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
  centred += text;
  return centred;
}

void Door::DoorShowFile(const std::string& file_name) {
  std::string path = file_name;
  if (!path.empty() && path.front() != '/') path = JoinPath(services_.current_dir, path);
  std::optional<std::string> contents;
  try {
    contents = ReadWholeFile(path, Links::kFollow);
  } catch (const FatalIoError&) {
    return;  // a picture that cannot be read is left out, as a missing one is
  }
  if (!contents) return;
  // A Ctrl-Z ends a DOS text file; what follows (a SAUCE record in ANSI
  // art) is not for the screen.
  std::string_view text = *contents;
  if (size_t end = text.find('\x1a'); end != std::string_view::npos) text = text.substr(0, end);
  for (const std::string& line : SplitLines(text, kMaxLineLength)) DoorWrite(line + "\r\n");
}

}  // namespace kw
