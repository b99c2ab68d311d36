// The sysop's status line: four layouts, five pages, the countdown of the
// caller's time and the time-limit ending. Drawn on the local screen only;
// the caller never sees it.
#include <string>
#include <tuple>

#include "door/door.h"
#include "door/status_line.h"
#include "ui/painter.h"

namespace kw {
namespace {

constexpr const char* kTimeExpiredText = "( *** User Time limit Has Expired *** )";
constexpr const char* kBar = " \xB3 ";
constexpr int kCountdownColumn = 74;

// Where a layout puts its rows. Styles 1 to 3 have a caller row (name, help
// and the pages of F2 to F4) and a program row (name, node, countdown); style
// 0 puts everything on row 25.
struct Layout {
  int caller_row;
  int program_row;
  int window_top, window_bottom;  // the caller's window
};

constexpr Layout kLayouts[] = {
    {25, 25, 1, 24},  // 0 "ANGEL1"
    {25, 1, 2, 24},   // 1 "ISA"
    {24, 25, 1, 23},  // 2 "TRI"
    {2, 1, 3, 25},    // 3 "RA"
};

const Layout& LayoutOf(int style) { return kLayouts[style >= 0 && style <= 3 ? style : 0]; }

std::string Num(long value) { return std::to_string(value); }
int Length(std::string_view text) { return static_cast<int>(text.size()); }

std::string NodeAndSpeed(const DoorInfo& info) {
  return "Node : " + Num(info.Node) +
         (info.LocalMode ? std::string(" ( Local )") : " (" + Num(info.PortBaud) + ")");
}

void DrawStyle0Page(Painter& paint, const DoorInfo& info, int page) {
  constexpr int kRow = 25;
  paint.ClearRow(kRow);
  switch (page) {
    case 0: {
      paint.Text(1, kRow, info.CallerName);
      std::string speed = " Node: " + Num(info.Node) + " (" + Num(info.PortBaud) + ")";
      int column = 50 - Length(speed) / 2 - Length(info.ProgramName);
      if (info.LocalMode)
        paint.Text(column, kRow, info.ProgramName + "  Node: " + Num(info.Node) + " LOCAL ");
      else
        paint.Text(column, kRow, info.ProgramName + speed);
      break;
    }
    case 1:
      paint.Text(1, kRow,
                 "[F1] Help [F2] User Info [F3] Prog Info [F7] +5Min [F8] -5Min [F10] Exit");
      break;
    case 2:
      paint.Text(1, kRow,
                 info.CallerName + "   " + info.Location + "  Security: " + Num(info.SecurityLevel));
      break;
    case 3:
      paint.Text(1, kRow, Door::DoorCenterText(info.AuthorName));
      paint.Text(1, kRow, info.ProgramName + " " + info.ProgramVersion);
      break;
    case 4:
      paint.Text(1, kRow, Door::DoorCenterText(info.Email + "    Alias: " + info.Alias));
      paint.Text(1, kRow, info.CallerName);
      break;
  }
}

void DrawBoxedPage(Painter& paint, const DoorInfo& info, int style, int page) {
  const Layout& layout = LayoutOf(style);
  const int row = layout.caller_row;
  const bool bars = style == 1;
  if (page == 0) {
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
    case 1:
      paint.Text(1, row,
                 Door::DoorCenterText("[F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 "
                                      "[F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye"));
      break;
    case 2:
      paint.Text(1, row,
                 bars ? " " + info.CallerName + kBar + info.Location + " "
                      : " " + info.CallerName + " (" + info.Location + ")");
      paint.TextEndingAt(79, row, "Security Level: " + Num(info.SecurityLevel));
      break;
    case 3:
      paint.Text(1, row,
                 bars ? " " + info.CallerName + kBar + info.Email + " "
                      : " " + info.CallerName + " (" + info.Email + ")");
      paint.TextEndingAt(79, row, "Alias: " + info.Alias);
      break;
    case 4:
      paint.Text(1, row,
                 Door::DoorCenterText(info.ProgramName + " " + info.ProgramVersion + " Author: " +
                                      info.AuthorName));
      break;
  }
}

void DrawPageWith(Painter& paint, const DoorInfo& info, int style, int page) {
  if (LayoutOf(style).caller_row == LayoutOf(style).program_row)
    DrawStyle0Page(paint, info, page);
  else
    DrawBoxedPage(paint, info, style, page);
}

// The fields the pages show.
auto ShownFields(const DoorInfo& info) {
  return std::tie(info.CallerName, info.Node, info.PortBaud, info.ProgramName, info.LocalMode,
                  info.Location, info.SecurityLevel, info.AuthorName, info.ProgramVersion,
                  info.Email, info.Alias);
}

int RequestedPage(StatusPageRequest request) {
  switch (request) {
    case StatusPageRequest::kPage2: return 2;
    case StatusPageRequest::kPage3: return 3;
    case StatusPageRequest::kPage4: return 4;
    default: return 0;
  }
}

}  // namespace

int StatusLine::WindowTop(int style) { return LayoutOf(style).window_top; }
int StatusLine::WindowBottom(int style) { return LayoutOf(style).window_bottom; }
bool StatusLine::OneRow(int style) { return LayoutOf(style).caller_row == LayoutOf(style).program_row; }

void StatusLine::Restart() {
  page_ = 0;
  request_ = StatusPageRequest::kNone;
  help_shown_ = false;
  last_shown_seconds_ = kNothingShown;
  last_refresh_second_ = -1;
}

void StatusLine::DrawPage(LocalScreen& screen, const DoorInfo& settings, int style, int page,
                          uint8_t attribute) {
  // Every page blanks the rows it paints first, so those rows hang on the
  // fields alone: page 0 paints the caller row and the program row, the
  // others the caller row.
  const Layout& layout = LayoutOf(style);
  const int rows[2] = {layout.caller_row, page == 0 ? layout.program_row : layout.caller_row};
  PageDrawn& drawn = drawn_;
  if (drawn.style == style && drawn.page == page && drawn.attribute == attribute &&
      ShownFields(drawn.fields) == ShownFields(settings)) {
    for (int i = 0; i < 2; ++i) screen.SetRow(rows[i], drawn.cells[i]);
    return;
  }
  Painter paint(screen, attribute);
  DrawPageWith(paint, settings, style, page);
  drawn.style = style;
  drawn.page = page;
  drawn.attribute = attribute;
  drawn.fields = settings;
  for (int i = 0; i < 2; ++i) drawn.cells[i] = screen.Cells()[rows[i] - 1];
}

void StatusLine::PaintPage(LocalScreen& screen, const DoorInfo& settings, int style,
                           uint8_t attribute) {
  const bool one_row = OneRow(style);
  const int requested = RequestedPage(request_);
  if (requested != 0 && page_ != requested) {
    DrawPage(screen, settings, style, requested, attribute);
    page_ = static_cast<uint8_t>(requested);
    // The page may have covered the countdown; draw it again.
    if (one_row) last_shown_seconds_ = kNothingShown;
  } else if (page_ == 0) {
    DrawPage(screen, settings, style, 0, attribute);
    help_shown_ = false;
    last_shown_seconds_ = kNothingShown;
  } else if (page_ == 1 && !help_shown_) {
    DrawPage(screen, settings, style, 1, attribute);
    help_shown_ = true;
    if (one_row) last_shown_seconds_ = kNothingShown;
  }
}

void StatusLine::PaintCountdown(LocalScreen& screen, int style, uint8_t attribute, int minutes_left,
                                int elapsed_second) {
  const int shown_seconds = elapsed_second > 0 ? 60 - elapsed_second : 0;
  if (shown_seconds == last_shown_seconds_) return;
  const int shown_minutes = elapsed_second > 0 ? minutes_left - 1 : minutes_left;
  std::string countdown = Num(shown_minutes) + ":" + (shown_seconds < 10 ? "0" : "") +
                          Num(shown_seconds);
  Painter paint(screen, attribute);
  const int row = LayoutOf(style).program_row;
  paint.ClearFrom(kCountdownColumn, row);
  paint.Text(kCountdownColumn, row, countdown);
  last_shown_seconds_ = static_cast<int16_t>(shown_seconds);
}

void Door::StatusLine(int style) {
  const int second_now = services_.clock->Now().second;
  if (!status_line_.Due(second_now)) return;

  const int cursor_column = screen_.CursorColumn();
  const int cursor_row = screen_.CursorScreenRow();
  const uint8_t saved_attribute = screen_.Attribute();
  screen_.SetWindow(1, LocalScreen::kRows);
  const uint8_t status_attribute =
      static_cast<uint8_t>(((info_.StatusBack & 0x07) << 4) | (info_.StatusFore & 0x0F));
  screen_.SetAttribute(status_attribute);

  status_line_.PaintPage(screen_, info_, style, status_attribute);

  const int16_t minutes_left = MinutesLeft();
  if (minutes_left < static_cast<int>(info_.MinMinutes)) {
    DoorWriteLn(kTimeExpiredText);
    DoorNewLine();
    DoorExit(1);
  }

  // A wall clock set back makes the elapsed time negative; keep 0..59.
  const int elapsed_second = (ElapsedSeconds() % 60 + 60) % 60;
  status_line_.PaintCountdown(screen_, style, status_attribute, minutes_left, elapsed_second);

  status_line_.Refreshed(second_now);
  if (kw::StatusLine::OneRow(style)) {
    screen_.SetForeground(output_.CurrentFore());
    screen_.SetBackground(output_.CurrentBack());
  } else {
    screen_.SetAttribute(saved_attribute);
  }
  const int window_top = kw::StatusLine::WindowTop(style);
  screen_.SetWindow(window_top, kw::StatusLine::WindowBottom(style));
  screen_.GotoXY(cursor_column, cursor_row - window_top + 1);
}

}  // namespace kw
