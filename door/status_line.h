// The sysop's status line as a part of its own: which page shows, whether the
// help page is up, the countdown as last painted and each page as last
// drawn. It paints on the local screen from the run's settings and the
// readings of the clock it is handed; ending the run when time is up stays
// with the door (Door::StatusLine).
#pragma once

#include <cstdint>

#include "door/door_info.h"
#include "platform/screen.h"

namespace kw {

class StatusLine {
 public:
  // F1: the help page on or off.
  void ToggleHelp() {
    request_ = StatusPageRequest::kPage1;
    page_ = page_ == 0 ? 1 : 0;
  }
  // F2 to F4: a page of the caller's or the program's details.
  void Request(StatusPageRequest page) { request_ = page; }
  // A fresh start: the first page, nothing asked for, nothing shown yet.
  void Restart();
  // After a chat covered the screen: everything painted again at the next
  // refresh.
  void PaintAllAgain() {
    last_refresh_second_ = -1;
    last_shown_seconds_ = kNothingShown;
    help_shown_ = false;
  }

  // At most once per clock second.
  bool Due(int second_now) const { return second_now != last_refresh_second_; }
  // The page asked for, or the first or help page when it is not up.
  void PaintPage(LocalScreen& screen, const DoorInfo& settings, int style, uint8_t attribute);
  // The caller's time, minutes and seconds left, when it changed since last
  // painted.
  void PaintCountdown(LocalScreen& screen, int style, uint8_t attribute, int minutes_left,
                      int elapsed_second);
  void Refreshed(int second_now) { last_refresh_second_ = static_cast<int16_t>(second_now); }

  // The rows the caller's window leaves to the line in `style`.
  static int WindowTop(int style);
  static int WindowBottom(int style);
  static bool OneRow(int style);

 private:
  static constexpr int16_t kNothingShown = 999;

  // A page is a function of the fields it shows: drawn from the same fields
  // again, it is put back as it was drawn last instead of painted anew (each
  // second of a key wait).
  struct PageDrawn {
    int style = -1, page = -1;
    uint8_t attribute = 0;
    DoorInfo fields;  // the fields a page shows, as they were
    LocalScreen::Row cells[2];  // its rows, as drawn
  };
  void DrawPage(LocalScreen& screen, const DoorInfo& settings, int style, int page,
                uint8_t attribute);

  uint8_t page_ = 0;
  StatusPageRequest request_ = StatusPageRequest::kNone;
  bool help_shown_ = false;
  int16_t last_shown_seconds_ = kNothingShown;
  int16_t last_refresh_second_ = -1;
  PageDrawn drawn_;
};

}  // namespace kw
