// The sysop's status line: four layouts, five pages, the countdown of the
// caller's time and the check that ends the run when it is up. Drawn on the local screen only;
// the caller never sees it.
#include <string>
#include <tuple>

#include "door/door.h"
#include "door/status_line.h"
#include "ui/painter.h"

namespace kw {
namespace {

constexpr const char* kBar = " \xB3 ";
constexpr int kCountdownColumn = 74;

// Where a layout puts its rows. The two-row layouts have a caller row (name,
// help and the pages of F2 to F4) and a program row (name, node, countdown);
// the one-row layout puts everything on row 25.
struct Layout {
  int caller_row;
  int program_row;
  int window_top, window_bottom;  // the caller's window
};

// By StatusLayout.
constexpr Layout kLayouts[] = {
    {25, 25, 1, 24},  // kOneRow
    {25, 1, 2, 24},   // kTopAndBottom
    {24, 25, 1, 23},  // kBottomTwoRows
    {2, 1, 3, 25},    // kTopTwoRows
};

const Layout& LayoutOf(StatusLayout layout) { return kLayouts[static_cast<int>(layout)]; }

std::string Num(long value) { return std::to_string(value); }
int Length(std::string_view text) { return static_cast<int>(text.size()); }

std::string NodeAndSpeed(const DoorInfo& info) {
  return "Node : " + Num(info.Node) +
         (info.LocalMode ? std::string(" ( Local )") : " (" + Num(info.PortBaud) + ")");
}

void DrawOneRowPage(Painter& paint, const DoorInfo& info, StatusPage page) {
  constexpr int kRow = 25;
  paint.ClearRow(kRow);
  switch (page) {
    case StatusPage::kMain: {
      paint.Text(1, kRow, info.CallerName);
      std::string speed = " Node: " + Num(info.Node) + " (" + Num(info.PortBaud) + ")";
      int column = 50 - Length(speed) / 2 - Length(info.ProgramName);
      if (info.LocalMode)
        paint.Text(column, kRow, info.ProgramName + "  Node: " + Num(info.Node) + " LOCAL ");
      else
        paint.Text(column, kRow, info.ProgramName + speed);
      break;
    }
    case StatusPage::kHelp:
      paint.Text(1, kRow,
                 "[F1] Help [F2] User Info [F3] Prog Info [F7] +5Min [F8] -5Min [F10] Exit");
      break;
    case StatusPage::kF2:
      paint.Text(1, kRow,
                 info.CallerName + "   " + info.Location + "  Security: " + Num(info.SecurityLevel));
      break;
    case StatusPage::kF3:
      paint.Text(1, kRow, Door::DoorCenterText(info.AuthorName));
      paint.Text(1, kRow, info.ProgramName + " " + info.ProgramVersion);
      break;
    case StatusPage::kF4:
      paint.Text(1, kRow, Door::DoorCenterText(info.Email + "    Alias: " + info.Alias));
      paint.Text(1, kRow, info.CallerName);
      break;
  }
}

void DrawTwoRowPage(Painter& paint, const DoorInfo& info, StatusLayout kind, StatusPage page) {
  const Layout& layout = LayoutOf(kind);
  const int row = layout.caller_row;
  const bool bars = kind == StatusLayout::kTopAndBottom;
  if (page == StatusPage::kMain) {
    paint.ClearRow(layout.program_row);
    paint.ClearRow(layout.caller_row);
    if (bars) {
      paint.Text(1, layout.program_row, " " + info.ProgramName + kBar + NodeAndSpeed(info));
      paint.Text(1, row, " " + info.CallerName + kBar + "[F1] = Toggle Help On/Off");
    } else {
      paint.Text(1, row, " " + info.CallerName);
      paint.Text(55, row, "[F1] = Toggle Help On/Off");
      paint.Text(1, layout.program_row, " " + info.ProgramName);
      std::string node = NodeAndSpeed(info);
      paint.Text(40 - Length(node) / 2, layout.program_row, node);
    }
    return;
  }
  paint.ClearRow(row);
  switch (page) {
    case StatusPage::kMain:
      break;
    case StatusPage::kHelp:
      paint.Text(1, row,
                 Door::DoorCenterText("[F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 "
                                      "[F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye"));
      break;
    case StatusPage::kF2:
      paint.Text(1, row,
                 bars ? " " + info.CallerName + kBar + info.Location + " "
                      : " " + info.CallerName + " (" + info.Location + ")");
      paint.TextEndingAt(79, row, "Security Level: " + Num(info.SecurityLevel));
      break;
    case StatusPage::kF3:
      paint.Text(1, row,
                 bars ? " " + info.CallerName + kBar + info.Email + " "
                      : " " + info.CallerName + " (" + info.Email + ")");
      paint.TextEndingAt(79, row, "Alias: " + info.Alias);
      break;
    case StatusPage::kF4:
      paint.Text(1, row,
                 Door::DoorCenterText(info.ProgramName + " " + info.ProgramVersion + " Author: " +
                                      info.AuthorName));
      break;
  }
}

void DrawPageWith(Painter& paint, const DoorInfo& info, StatusLayout layout, StatusPage page) {
  if (layout == StatusLayout::kOneRow)
    DrawOneRowPage(paint, info, page);
  else
    DrawTwoRowPage(paint, info, layout, page);
}

// The fields the pages show.
auto ShownFields(const DoorInfo& info) {
  return std::tie(info.CallerName, info.Node, info.PortBaud, info.ProgramName, info.LocalMode,
                  info.Location, info.SecurityLevel, info.AuthorName, info.ProgramVersion,
                  info.Email, info.Alias);
}

}  // namespace

int StatusLine::WindowTop(StatusLayout layout) { return LayoutOf(layout).window_top; }
int StatusLine::WindowBottom(StatusLayout layout) { return LayoutOf(layout).window_bottom; }

void StatusLine::Restart() {
  page_ = StatusPage::kMain;
  request_.reset();
  help_shown_ = false;
  last_shown_seconds_ = kNothingShown;
  last_refresh_second_ = -1;
}

void StatusLine::DrawPage(LocalScreen& screen, const DoorInfo& settings, StatusLayout layout,
                          StatusPage page, uint8_t attribute) {
  // Every page blanks the rows it paints first, so those rows hang on the
  // fields alone: the main page paints the caller row and the program row,
  // the others the caller row.
  const Layout& rows_of = LayoutOf(layout);
  const int rows[2] = {rows_of.caller_row,
                       page == StatusPage::kMain ? rows_of.program_row : rows_of.caller_row};
  PageDrawn& drawn = drawn_;
  if (drawn.layout == layout && drawn.page == page && drawn.attribute == attribute &&
      ShownFields(drawn.fields) == ShownFields(settings)) {
    for (int i = 0; i < 2; ++i) screen.SetRow(rows[i], drawn.cells[i]);
    return;
  }
  Painter paint(screen, attribute);
  DrawPageWith(paint, settings, layout, page);
  drawn.layout = layout;
  drawn.page = page;
  drawn.attribute = attribute;
  drawn.fields = settings;
  for (int i = 0; i < 2; ++i) drawn.cells[i] = screen.Cells()[rows[i] - 1];
}

void StatusLine::PaintPage(LocalScreen& screen, const DoorInfo& settings, StatusLayout layout,
                           uint8_t attribute) {
  const bool one_row = layout == StatusLayout::kOneRow;
  if (request_ && page_ != *request_) {
    DrawPage(screen, settings, layout, *request_, attribute);
    page_ = *request_;
    // The page may have covered the countdown; draw it again.
    if (one_row) last_shown_seconds_ = kNothingShown;
  } else if (page_ == StatusPage::kMain) {
    DrawPage(screen, settings, layout, StatusPage::kMain, attribute);
    help_shown_ = false;
    last_shown_seconds_ = kNothingShown;
  } else if (page_ == StatusPage::kHelp && !help_shown_) {
    DrawPage(screen, settings, layout, StatusPage::kHelp, attribute);
    help_shown_ = true;
    if (one_row) last_shown_seconds_ = kNothingShown;
  }
}

void StatusLine::PaintCountdown(LocalScreen& screen, StatusLayout layout, uint8_t attribute,
                                int minutes_left, int elapsed_second) {
  const int shown_seconds = elapsed_second > 0 ? 60 - elapsed_second : 0;
  if (shown_seconds == last_shown_seconds_) return;
  const int shown_minutes = elapsed_second > 0 ? minutes_left - 1 : minutes_left;
  std::string countdown = Num(shown_minutes) + ":" + (shown_seconds < 10 ? "0" : "") +
                          Num(shown_seconds);
  Painter paint(screen, attribute);
  const int row = LayoutOf(layout).program_row;
  paint.ClearFrom(kCountdownColumn, row);
  paint.Text(kCountdownColumn, row, countdown);
  last_shown_seconds_ = static_cast<int16_t>(shown_seconds);
}

void Door::StatusLine() {
  const int second_now = services_.clock->Now().second;
  if (!status_line_.Due(second_now)) return;

  const int cursor_column = screen_.CursorColumn();
  const int cursor_row = screen_.CursorScreenRow();
  const uint8_t saved_attribute = screen_.Attribute();
  screen_.SetWindow(1, LocalScreen::kRows);
  const uint8_t status_attribute =
      static_cast<uint8_t>(((info_.StatusBack & 0x07) << 4) | (info_.StatusFore & 0x0F));
  screen_.SetAttribute(status_attribute);

  // The settings' number, as the layout it names.
  const StatusLayout layout = StatusLayoutOf(info_.StatusStyle);
  status_line_.PaintPage(screen_, info_, layout, status_attribute);

  const int16_t minutes_left = MinutesLeft();
  if (minutes_left < static_cast<int>(info_.MinMinutes)) {
    exit_.TimeUp();
  }

  // A wall clock set back makes the elapsed time negative; keep 0..59.
  const int elapsed_second = (ElapsedSeconds() % 60 + 60) % 60;
  status_line_.PaintCountdown(screen_, layout, status_attribute, minutes_left, elapsed_second);

  status_line_.Refreshed(second_now);
  if (layout == StatusLayout::kOneRow) {
    screen_.SetForeground(output_.CurrentFore());
    screen_.SetBackground(output_.CurrentBack());
  } else {
    screen_.SetAttribute(saved_attribute);
  }
  const int window_top = kw::StatusLine::WindowTop(layout);
  screen_.SetWindow(window_top, kw::StatusLine::WindowBottom(layout));
  screen_.GotoXY(cursor_column, cursor_row - window_top + 1);
}

}  // namespace kw
