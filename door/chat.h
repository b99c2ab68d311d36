// The sysop chat (F5): a split screen inside any key wait, the sysop typing
// in the upper pane and the caller in the lower one. Chat owns the chat's
// state and its steps; it types over the door's output and key wait, and
// asks the key reader whose key each one was.
#pragma once

#include <string>

#include "console/device.h"
#include "door/door_info.h"
#include "door/key_reader.h"
#include "door/status_line.h"
#include "platform/screen.h"

namespace kw {

// Whether the sysop chat is on. The key wait reads it: inside a chat ESC is
// the sysop's way out and the idle limit does not end the run.
class ChatState {
 public:
  bool Active() const { return active_; }
  void Begin() { active_ = true; }
  void End() { active_ = false; }

 private:
  bool active_ = false;
};

class Chat {
 public:
  // `door` writes to both sides and waits for keys (the sysop's keys and
  // the limits still count there); `screen` is the local screen it shows on.
  Chat(ConsoleDevice& door, const KeyReader& keys, LocalScreen& screen, StatusLine& status_line)
      : door_(door), keys_(keys), screen_(screen), status_line_(status_line) {}
  // One chat per door: it points into itself (the current pane).
  Chat(const Chat&) = delete;
  Chat& operator=(const Chat&) = delete;

  bool Active() const { return state_.Active(); }

  // A chat between the sysop and the caller `settings` name, until the
  // sysop leaves it. On the way in the local screen is dumped to ANGEL.DMP
  // in `directory` and kept; on the way out both sides get their earlier
  // picture back. Not while a chat runs: the sysop's keys leave F5 alone
  // there.
  void Run(const DoorInfo& settings, const std::string& directory);

 private:
  struct Pane {
    explicit Pane(int first) : first_row(first) {}
    int first_row;  // window row of the pane's row 1
    int column = 1;
    int row = 1;
    std::string line;
  };

  void WriteDump(const std::string& directory);
  void DrawFrame(const DoorInfo& settings);
  void Converse();
  void Leave();

  void CursorTo(const Pane& pane) { door_.GotoXY(pane.column + 1, pane.row + pane.first_row - 1); }
  void ClearPane(Pane& pane);
  void NextRow(Pane& pane);
  void RubOut(size_t count);
  void EraseLine(Pane& pane);
  void Type(Pane& pane, char character);

  ConsoleDevice& door_;
  const KeyReader& keys_;
  LocalScreen& screen_;
  StatusLine& status_line_;

  ChatState state_;
  // Sysop above, caller below; rows 3 to 10 and 15 to 22 of the caller's
  // window. Fresh for each chat.
  static constexpr int kSysopPaneTop = 3, kCallerPaneTop = 15;
  Pane sysop_{kSysopPaneTop};
  Pane caller_{kCallerPaneTop};
  Pane* current_ = &sysop_;
  // The local screen as the chat found it.
  int saved_foreground_ = 7, saved_background_ = 0;
  int saved_column_ = 1, saved_row_ = 1;
  LocalScreen::Grid saved_cells_{};
};

}  // namespace kw
