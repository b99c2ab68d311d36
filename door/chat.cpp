// The sysop chat: a split screen inside any key wait, the sysop typing in the
// upper pane and the caller in the lower one. On the way in the local screen
// is dumped to ANGEL.DMP and kept; on the way out both sides get their
// earlier picture back.
#include <string>
#include <vector>

#include "door/door.h"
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

struct Pane {
  explicit Pane(int first) : first_row(first) {}
  int first_row;  // window row of the pane's row 1
  int column = 1;
  int row = 1;
  std::string line;
};

class ChatSession {
 public:
  explicit ChatSession(Door& door) : door_(door) {}

  void Run();

 private:
  void WriteDump();
  void DrawFrame();
  void Converse();
  void Leave();

  void CursorTo(const Pane& pane) { door_.DoorGotoXY(pane.column + 1, pane.row + pane.first_row - 1); }
  void ClearPane(Pane& pane);
  void NextRow(Pane& pane);
  void RubOut(size_t count);
  void EraseLine(Pane& pane);
  void Type(Pane& pane, char character);

  Door& door_;
  // Sysop above, caller below; rows 3 to 10 and 15 to 22 of the caller's window.
  Pane sysop_{3};
  Pane caller_{15};
  Pane* current_ = &sysop_;
  int saved_foreground_ = 7, saved_background_ = 0;
  int saved_column_ = 1, saved_row_ = 1;
  LocalScreen::Grid saved_cells_{};
};

void ChatSession::Run() {
  const LocalScreen& screen = door_.screen();
  saved_foreground_ = screen.Foreground();
  saved_background_ = screen.Background();
  saved_column_ = screen.CursorColumn();
  saved_row_ = screen.CursorRow();
  WriteDump();
  saved_cells_ = screen.Cells();
  door_.chat().Begin();
  DrawFrame();
  Converse();
  Leave();
}

void ChatSession::WriteDump() {
  std::string dump;
  for (int row = 1; row <= kDumpRows; ++row) dump += AnsiRow(door_.screen(), row) + "\r\n";
  try {
    WriteFileAtomic(ResolveDosName(JoinPath(door_.services().current_dir, "ANGEL.DMP")), dump);
  } catch (const FatalIoError&) {
    // The dump is a convenience for the sysop; a chat never fails over it.
  }
}

void ChatSession::DrawFrame() {
  const FrameLines frame = FrameOf(kPaneWidth);
  const std::string& top = frame.top;
  const std::string& middle = frame.middle;
  const std::string& bottom = frame.bottom;

  door_.DoorClearScreen();
  door_.DoorGotoXY(1, 1);
  door_.DoorColor(1, 0);
  door_.DoorWriteLn(top);
  for (int i = 0; i < 9; ++i) door_.DoorWriteLn(middle);
  door_.DoorWriteLn(bottom);
  door_.DoorWriteCodes(
      "^\\30   Press CTRL-X to Exit (Sysop)  CTRL-W to Clear Window  CTRL-Y to Erase Line ^\\01");
  door_.DoorNewLine();
  door_.DoorWriteLn(top);
  for (int i = 0; i < 9; ++i) door_.DoorWriteLn(middle);
  door_.DoorWrite(bottom);  // no line end: the window must not scroll

  door_.DoorGotoXY(3, 1);
  door_.DoorWriteCodes("^\\0F[^\\02 " + door_.info().DoorSysopName + "^\\0F ]^\\01");
  door_.DoorGotoXY(3, 13);
  door_.DoorWriteCodes("^\\0F[^\\02 " + door_.info().CallerName + "^\\0F ]^\\01");
  door_.DoorColor(15, 1);
  CursorTo(sysop_);
}

void ChatSession::ClearPane(Pane& pane) {
  const std::string blanks(kPaneWidth, ' ');
  for (int row = 0; row < kPaneRows; ++row) {
    door_.DoorGotoXY(2, pane.first_row + row);
    door_.DoorWrite(blanks);
  }
  pane.column = 1;
  pane.row = 1;
  pane.line.clear();
  CursorTo(*current_);
}

void ChatSession::NextRow(Pane& pane) {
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

void ChatSession::RubOut(size_t count) {
  for (size_t i = 0; i < count; ++i) door_.DoorWrite("\b \b");
}

void ChatSession::EraseLine(Pane& pane) {
  int screen_column = pane.column + 1;
  if (screen_column > 2) RubOut(static_cast<size_t>(screen_column - 2));
  pane.column = 1;
  pane.line.clear();
  CursorTo(pane);
}

void ChatSession::Type(Pane& pane, char character) {
  if (pane.line.size() <= kLineLimit) {
    pane.line += character;
    ++pane.column;
    door_.DoorWriteChar(character);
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
  door_.DoorWrite(carried);
}

void ChatSession::Converse() {
  for (;;) {
    const int key = ChatCode(door_.DoorReadKey());
    const bool from_sysop = door_.LastKeyLocal();
    if (key == 0 || Ignored(key)) continue;
    door_.DoorColor(EchoColour(key), 0);
    if (key == kExit || key == kEscape) {
      if (from_sysop) return;
      // The caller cannot end the chat: drop the key and whatever follows it.
      door_.DoorPause(50);
      while (door_.DoorKeyPending()) door_.DoorReadKey();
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

void ChatSession::Leave() {
  door_.DoorColor(1, 0);
  door_.DoorClearScreen();
  // The caller gets the picture of the caller's window from before the chat,
  // each row placed by position: a row that reaches the last column would
  // wrap on its own, and a line end after it would skip a row.
  LocalScreen::Grid chat_cells = door_.screen().Cells();
  LocalScreen& screen = door_.screen();
  screen.SetCells(saved_cells_);
  const int top = screen.WindowTop();
  const int rows = screen.WindowBottom() - top + 1;
  std::vector<std::string> lines;
  for (int row = 0; row < rows; ++row) lines.push_back(AnsiRow(screen, top + row));
  screen.SetCells(chat_cells);
  for (int row = 0; row < rows; ++row) {
    door_.DoorGotoXY(1, row + 1);
    door_.DoorWrite(lines[static_cast<size_t>(row)]);
  }
  // The local screen takes the kept copy itself, exactly as it was.
  screen.SetCells(saved_cells_);
  door_.DoorColor(saved_foreground_, saved_background_);
  door_.DoorGotoXY(saved_column_, saved_row_);
  door_.chat().End();
  door_.status_line().PaintAllAgain();
  door_.RefreshStatus();
}

}  // namespace

void Door::SysopChat() {
  if (chat_.Active()) return;  // F5 inside a chat
  ChatSession session(*this);
  session.Run();
}

}  // namespace kw
