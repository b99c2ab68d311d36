// The sysop chat: the dump, the frame, the panes and the way back.
#include "door/chat.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal_view.h"
#include "ui/framed_box.h"

namespace kw {
namespace {

constexpr int kBackspace = 8, kEnter = 13, kClearWindow = 23, kExit = 24, kEraseLine = 25,
              kCtrlZ = 26, kEscape = 27;
constexpr size_t kLineLimit = 76;  // characters a pane line holds before it wraps
constexpr int kPaneRows = 8;
constexpr int kPaneWidth = 77;
constexpr int kDumpRows = 23;

// Control keys the chat has no use for (TAB among them).
bool Ignored(int key) {
  return (key >= 1 && key <= 7) || (key >= 9 && key <= 12) || (key >= 14 && key <= 22) ||
         key == kCtrlZ || (key >= 28 && key <= 31);
}

// The chat reads the cursor keys as the codes they had in the door's key
// wait: up, down, right and left share the codes of Ctrl-X, Ctrl-Y, Ctrl-Z
// and ESC, so the sysop's cursor-up ends the chat and the caller's
// cursor-down erases a line.
int ChatCode(Key key) {
  if (key.IsCharacter()) return key.character();
  if (key == keys::kUp) return kExit;
  if (key == keys::kDown) return kEraseLine;
  if (key == keys::kRight) return kCtrlZ;
  if (key == keys::kLeft) return kEscape;
  return 0;  // no other extended key reaches the chat
}

int EchoColour(int key) {
  if (key >= 'A' && key <= 'Z') return 10;
  if (key >= 'a' && key <= 'z') return 2;
  if (key >= '0' && key <= '9') return 14;
  return 15;
}

// One row of the local screen as the caller's terminal would draw it: SGR
// where the attribute changes, trailing black blanks left out.
std::string AnsiRow(const LocalScreen& screen, int row) {
  int last = LocalScreen::kColumns;
  while (last > 0) {
    const Cell& cell = screen.At(last, row);
    if (cell.character != ' ' || (cell.attribute & 0x70) != 0) break;
    --last;
  }
  std::string text;
  int current = -1;
  for (int column = 1; column <= last; ++column) {
    const Cell& cell = screen.At(column, row);
    if (cell.attribute != current) {
      current = cell.attribute;
      text += SgrForAttribute(cell.attribute);
    }
    // A stray ESC or NUL in a cell would garble the terminal.
    text += cell.character == kEscape || cell.character == 0 ? ' ' : static_cast<char>(cell.character);
  }
  return text;
}

}  // namespace

void Chat::Run(const DoorInfo& settings, const std::string& directory) {
  sysop_ = Pane{kSysopPaneTop};
  caller_ = Pane{kCallerPaneTop};
  current_ = &sysop_;
  saved_foreground_ = screen_.Foreground();
  saved_background_ = screen_.Background();
  saved_column_ = screen_.CursorColumn();
  saved_row_ = screen_.CursorRow();
  WriteDump(directory);
  saved_cells_ = screen_.Cells();
  state_.Begin();
  DrawFrame(settings);
  Converse();
  Leave();
}

void Chat::WriteDump(const std::string& directory) {
  std::string dump;
  for (int row = 1; row <= kDumpRows; ++row) dump += AnsiRow(screen_, row) + "\r\n";
  try {
    WriteFileAtomic(ResolveDosName(JoinPath(directory, "ANGEL.DMP")), dump);
  } catch (const FatalIoError&) {
    // The dump is a convenience for the sysop; a chat never fails over it.
  }
}

void Chat::DrawFrame(const DoorInfo& settings) {
  const FrameLines frame = FrameOf(kPaneWidth);
  const std::string& top = frame.top;
  const std::string& middle = frame.middle;
  const std::string& bottom = frame.bottom;

  door_.ClearScreen();
  door_.GotoXY(1, 1);
  door_.Color(1, 0);
  door_.WriteLn(top);
  for (int i = 0; i < 9; ++i) door_.WriteLn(middle);
  door_.WriteLn(bottom);
  door_.WriteCodes(
      "^\\30   Press CTRL-X to Exit (Sysop)  CTRL-W to Clear Window  CTRL-Y to Erase Line ^\\01");
  door_.NewLine();
  door_.WriteLn(top);
  for (int i = 0; i < 9; ++i) door_.WriteLn(middle);
  door_.Write(bottom);  // no line end: the window must not scroll

  door_.GotoXY(3, 1);
  door_.WriteCodes("^\\0F[^\\02 " + settings.DoorSysopName + "^\\0F ]^\\01");
  door_.GotoXY(3, 13);
  door_.WriteCodes("^\\0F[^\\02 " + settings.CallerName + "^\\0F ]^\\01");
  door_.Color(15, 1);
  CursorTo(sysop_);
}

void Chat::ClearPane(Pane& pane) {
  const std::string blanks(kPaneWidth, ' ');
  for (int row = 0; row < kPaneRows; ++row) {
    door_.GotoXY(2, pane.first_row + row);
    door_.Write(blanks);
  }
  pane.column = 1;
  pane.row = 1;
  pane.line.clear();
  CursorTo(*current_);
}

void Chat::NextRow(Pane& pane) {
  pane.line.clear();
  pane.column = 1;
  ++pane.row;
  // A ninth line starts the pane again at its top, before anything is
  // written on the frame below it.
  if (pane.row > kPaneRows)
    ClearPane(pane);
  else
    CursorTo(pane);
}

void Chat::RubOut(size_t count) {
  for (size_t i = 0; i < count; ++i) door_.Write("\b \b");
}

void Chat::EraseLine(Pane& pane) {
  int screen_column = pane.column + 1;
  if (screen_column > 2) RubOut(static_cast<size_t>(screen_column - 2));
  pane.column = 1;
  pane.line.clear();
  CursorTo(pane);
}

void Chat::Type(Pane& pane, char character) {
  if (pane.line.size() <= kLineLimit) {
    pane.line += character;
    ++pane.column;
    door_.WriteChar(character);
    return;
  }
  // Word wrap: the word being typed moves to the next row; a line without a
  // space breaks after its 76th character.
  size_t space = pane.line.rfind(' ');
  size_t keep = space == std::string::npos ? kLineLimit : space + 1;
  std::string carried = pane.line.substr(keep) + character;
  RubOut(carried.size() - 1);
  NextRow(pane);
  pane.line = carried;
  pane.column += static_cast<int>(carried.size());
  door_.Write(carried);
}

void Chat::Converse() {
  for (;;) {
    const int key = ChatCode(door_.ReadKey());
    const bool from_sysop = keys_.LastFrom() == KeyReader::Source::kSysop;
    if (key == 0 || Ignored(key)) continue;
    door_.Color(EchoColour(key), 0);
    if (key == kExit || key == kEscape) {
      if (from_sysop) return;
      // The caller cannot end the chat: drop the key and whatever follows it.
      door_.Pause(50);
      while (door_.KeyPending()) door_.ReadKey();
      continue;
    }
    Pane& pane = from_sysop ? sysop_ : caller_;
    if (current_ != &pane) {
      current_ = &pane;
      CursorTo(pane);
    }
    switch (key) {
      case kClearWindow:
        ClearPane(pane);
        break;
      case kEraseLine:
        EraseLine(pane);
        break;
      case kBackspace:
        if (pane.column != 1) {
          --pane.column;
          pane.line.pop_back();
          RubOut(1);
        }
        break;
      case kEnter:
        NextRow(pane);
        break;
      default:
        Type(pane, static_cast<char>(key));
        break;
    }
  }
}

void Chat::Leave() {
  door_.Color(1, 0);
  door_.ClearScreen();
  // The caller gets the picture of the caller's window from before the chat,
  // each row placed by position: a row that reaches the last column would
  // wrap on its own, and a line end after it would skip a row.
  LocalScreen::Grid chat_cells = screen_.Cells();
  screen_.SetCells(saved_cells_);
  const int top = screen_.WindowTop();
  const int rows = screen_.WindowBottom() - top + 1;
  std::vector<std::string> lines;
  for (int row = 0; row < rows; ++row) lines.push_back(AnsiRow(screen_, top + row));
  screen_.SetCells(chat_cells);
  for (int row = 0; row < rows; ++row) {
    door_.GotoXY(1, row + 1);
    door_.Write(lines[static_cast<size_t>(row)]);
  }
  // The local screen takes the kept copy itself, exactly as it was.
  screen_.SetCells(saved_cells_);
  door_.Color(saved_foreground_, saved_background_);
  door_.GotoXY(saved_column_, saved_row_);
  state_.End();
  status_line_.PaintAllAgain();
  door_.RefreshStatus();
}

}  // namespace kw
