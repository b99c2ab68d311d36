// The sysop's status line as a part of its own: which page shows, whether the
// help page is up, the countdown as last painted and each page as last
// drawn. It paints on the local screen from the run's settings and the
// readings of the clock it is handed; the door's refresh (Door::StatusLine)
// checks the caller's time, and its exit ends the run when it is up.
#pragma once

#include <cstdint>
#include <optional>

#include "door/door_info.h"
#include "platform/screen.h"

namespace kw {

// The status line's layouts. Their numbers are DoorInfo::StatusStyle's, in
// the order of the settings file's keywords ("ANGEL1", "ISA", "TRI", "RA").
enum class StatusLayout : uint8_t {
  kOneRow = 0,         // everything on row 25
  kTopAndBottom = 1,   // the program on row 1, the caller on row 25
  kBottomTwoRows = 2,  // the caller on row 24, the program on row 25
  kTopTwoRows = 3,     // the program on row 1, the caller on row 2
};

// The layout a StatusStyle number names; any other number reads as the first.
constexpr StatusLayout StatusLayoutOf(uint8_t style) {
  return style <= static_cast<uint8_t>(StatusLayout::kTopTwoRows) ? static_cast<StatusLayout>(style)
                                                                   : StatusLayout::kOneRow;
}

// The pages: the main line, the help line (F1) and the pages F2 to F4 ask
// for. What a page holds depends on the layout.
enum class StatusPage : uint8_t { kMain, kHelp, kF2, kF3, kF4 };

class StatusLine {
 public:
  // The sysop's F1 to F4: the help page turns on, or off back to the main
  // line; any other page is asked for.
  void Show(StatusPage page) {
    if (page == StatusPage::kHelp) {
      request_.reset();
      page_ = page_ == StatusPage::kMain ? StatusPage::kHelp : StatusPage::kMain;
    } else {
      request_ = page;
    }
  }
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
  void PaintPage(LocalScreen& screen, const DoorInfo& settings, StatusLayout layout,
                 uint8_t attribute);
  // The caller's time, minutes and seconds left, when it changed since last
  // painted.
  void PaintCountdown(LocalScreen& screen, StatusLayout layout, uint8_t attribute,
                      int minutes_left, int elapsed_second);
  void Refreshed(int second_now) { last_refresh_second_ = static_cast<int16_t>(second_now); }

  // The rows the caller's window leaves to the line in `layout`.
  static int WindowTop(StatusLayout layout);
  static int WindowBottom(StatusLayout layout);

 private:
  static constexpr int16_t kNothingShown = 999;

  // A page is a function of the fields it shows: drawn from the same fields
  // again, it is put back as it was drawn last instead of painted anew (each
  // second of a key wait).
  struct PageDrawn {
    std::optional<StatusLayout> layout;  // none before the first page
    StatusPage page = StatusPage::kMain;
    uint8_t attribute = 0;
    DoorInfo fields;  // the fields a page shows, as they were
    LocalScreen::Row cells[2];  // its rows, as drawn
  };
  void DrawPage(LocalScreen& screen, const DoorInfo& settings, StatusLayout layout,
                StatusPage page, uint8_t attribute);

  StatusPage page_ = StatusPage::kMain;
  // The page F2 to F4 asked for last; none since F1 or a fresh start.
  std::optional<StatusPage> request_;
  bool help_shown_ = false;
  int16_t last_shown_seconds_ = kNothingShown;
  int16_t last_refresh_second_ = -1;
  PageDrawn drawn_;
};

}  // namespace kw
