#include "platform/screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii.h"

namespace kw {

namespace {

using control::kBackspace, control::kBell, control::kCarriageReturn, control::kEscape,
    control::kFormFeed, control::kLineFeed, control::kTab;
constexpr uint8_t kLightGreyOnBlack = 0x07;

// Parameters longer than any sequence we act on are hostile or garbage; the
// rest of such a sequence is still consumed but not stored.
constexpr size_t kMaxParameterLength = 32;
// Numbers are clamped well above any screen size so a long digit run cannot
// overflow.
constexpr int kMaxParameterValue = 9999;

// The numbers of a sequence, at most one more than the ';' it can hold.
struct Parameters {
  std::array<int, kMaxParameterLength + 1> values;  // the first `count` are set
  size_t count = 0;
  const int* begin() const { return values.data(); }
  const int* end() const { return values.data() + count; }
};

// Splits "1;;32" into {1, 0, 32}; empty parameters count as 0.
Parameters ParseParameters(std::string_view text) {
  Parameters parsed;
  if (text.empty()) return parsed;
  int current = 0;
  for (char c : text) {
    if (c == ';') {
      parsed.values[parsed.count++] = current;
      current = 0;
    } else {
      current = std::min(current * 10 + (c - '0'), kMaxParameterValue);
    }
  }
  parsed.values[parsed.count++] = current;
  return parsed;
}

// First parameter for the movement finals: 0 or missing counts as 1.
int CountParameter(const Parameters& parsed, size_t index) {
  if (index >= parsed.count || parsed.values[index] == 0) return 1;
  return parsed.values[index];
}

}  // namespace

LocalScreen::LocalScreen() {
  for (auto& row : cells_) row.fill(Cell{});
}

void LocalScreen::SetForeground(int colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (colour & 0x0F));
}

void LocalScreen::SetBackground(int colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void LocalScreen::SetBlink(bool on) {
  attribute_ = static_cast<uint8_t>(on ? (attribute_ | 0x80) : (attribute_ & 0x7F));
}

int LocalScreen::Foreground() const { return attribute_ & 0x0F; }
int LocalScreen::Background() const { return (attribute_ >> 4) & 0x07; }

void LocalScreen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  window_top_ = top;
  window_bottom_ = bottom;
  row_ = std::clamp(row_, window_top_, window_bottom_);
}

void LocalScreen::GotoXY(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(window_top_ + row - 1, window_top_, window_bottom_);
}

void LocalScreen::ClearWindow() {
  for (int row = window_top_; row <= window_bottom_; ++row)
    cells_[row - 1].fill(Cell{' ', attribute_});
  column_ = 1;
  row_ = window_top_;
}

void LocalScreen::ClearToEndOfLine() {
  for (int column = column_; column <= kColumns; ++column)
    cells_[row_ - 1][column - 1] = Cell{' ', attribute_};
}

void LocalScreen::ScrollWindowUp() {
  for (int row = window_top_; row < window_bottom_; ++row) cells_[row - 1] = cells_[row];
  cells_[window_bottom_ - 1].fill(Cell{' ', attribute_});
}

void LocalScreen::NewLine() {
  if (row_ >= window_bottom_)
    ScrollWindowUp();
  else
    ++row_;
}

void LocalScreen::PutByte(uint8_t byte) {
  switch (byte) {
    case kBell:
      ++bell_count_;
      return;
    case kBackspace:
      if (column_ > 1) --column_;
      return;
    case kCarriageReturn:
      column_ = 1;
      return;
    case kLineFeed:
      NewLine();
      return;
    default:
      break;
  }
  PutCell(byte);
}

void LocalScreen::PutCell(uint8_t byte) {
  cells_[row_ - 1][column_ - 1] = Cell{byte, attribute_};
  if (column_ < kColumns) {
    ++column_;
    return;
  }
  // The last cell of the screen is written without scrolling, so a full
  // bottom row (a status line, a frame) stays where it is.
  if (row_ == kRows) return;
  column_ = 1;
  NewLine();
}

void LocalScreen::PutText(std::string_view text) {
  for (char c : text) PutByte(static_cast<uint8_t>(c));
}

void LocalScreen::LineEnd() {
  uint8_t saved = attribute_;
  SetBackground(0);
  column_ = 1;
  NewLine();
  attribute_ = saved;
}

void LocalScreen::Render(std::string_view bytes) {
  auto text = [&](size_t at) { return at < bytes.size() && static_cast<uint8_t>(bytes[at]) >= ' '; };
  size_t at = 0;
  while (at < bytes.size()) {
    if (state_ != ParserState::kIdle || !text(at)) {
      RenderByte(static_cast<uint8_t>(bytes[at++]));
      continue;
    }
    // Text outside a sequence, the bulk of it, goes straight into the cells
    // of the row; the last column is PutCell's, which wraps.
    Row& cells = cells_[row_ - 1];
    for (; column_ < kColumns && text(at); ++at)
      cells[column_++ - 1] = Cell{static_cast<uint8_t>(bytes[at]), attribute_};
    if (text(at)) PutCell(static_cast<uint8_t>(bytes[at++]));
  }
}

void LocalScreen::RenderByte(uint8_t byte) {
  switch (state_) {
    case ParserState::kIdle:
      if (byte == kEscape) {
        state_ = ParserState::kAfterEscape;
      } else if (byte == kTab) {
        column_ = std::min(8 * (column_ / 8 + 1), kColumns);
      } else if (byte == kFormFeed) {
        ClearWindow();
      } else {
        PutByte(byte);
      }
      return;
    case ParserState::kAfterEscape:
      if (byte == '[') {
        parameters_.clear();
        state_ = ParserState::kInSequence;
      } else {
        state_ = ParserState::kIdle;  // not a sequence we know: dropped
      }
      return;
    case ParserState::kInSequence:
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        if (parameters_.size() < kMaxParameterLength) parameters_.push_back(static_cast<char>(byte));
        return;
      }
      state_ = ParserState::kIdle;
      ExecuteSequence(byte);
      return;
  }
}

void LocalScreen::ExecuteSequence(uint8_t final_byte) {
  Parameters values = ParseParameters(parameters_);
  int row = CursorRow();
  int rows_in_window = window_bottom_ - window_top_ + 1;
  switch (final_byte) {
    case 'A':  // CUU: cursor up
      GotoXY(column_, std::max(row - CountParameter(values, 0), 1));
      break;
    case 'B':  // CUD: cursor down
      GotoXY(column_, std::min(row + CountParameter(values, 0), rows_in_window));
      break;
    case 'C':  // CUF: cursor forward
      column_ = std::min(column_ + CountParameter(values, 0), kColumns);
      break;
    case 'D':  // CUB: cursor back
      column_ = std::max(column_ - CountParameter(values, 0), 1);
      break;
    case 'H':  // CUP: cursor position
    case 'f':  // HVP: same
      GotoXY(std::min(CountParameter(values, 1), kColumns),
             std::min(CountParameter(values, 0), kRows));
      break;
    case 'J':  // ED: the whole window, whatever the parameter
      ClearWindow();
      break;
    case 'K':  // EL: to the end of the line
      ClearToEndOfLine();
      break;
    case 'm':  // SGR
      if (values.count == 0) values.values[values.count++] = 0;
      for (int value : values) SelectGraphicRendition(value);
      break;
    case 's':  // save cursor (window-relative, as "u" restores it)
      saved_column_ = column_;
      saved_row_ = CursorRow();
      break;
    case 'u':  // restore cursor
      GotoXY(saved_column_, saved_row_);
      break;
    default:
      break;  // other finals end the sequence without effect
  }
}

void LocalScreen::SelectGraphicRendition(int value) {
  if (value == 0) {
    attribute_ = kLightGreyOnBlack;
  } else if (value == 1) {
    attribute_ |= 0x08;
  } else if (value == 5) {
    attribute_ |= 0x80;
  } else if (value == 7) {
    int foreground = Foreground() & 0x07;
    int background = Background();
    SetForeground(background);
    SetBackground(foreground);
  } else if (value >= 30 && value <= 37) {
    SetForeground((Foreground() & 0x08) | PcColourOfAnsiIndex(value - 30));
  } else if (value >= 40 && value <= 47) {
    SetBackground(PcColourOfAnsiIndex(value - 40));
  }
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (const Cell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.character));
  return text;
}

std::string LocalScreen::Picture() const {
  std::string picture;
  picture.reserve((kColumns + 1) * kRows);
  for (int row = 1; row <= kRows; ++row) {
    picture += RowText(row);
    picture.push_back('\n');
  }
  return picture;
}

std::string LocalScreen::RowAttributes(int row) const {
  std::string text;
  text.reserve(kColumns * 2);
  char hex[3];
  for (const Cell& cell : cells_[row - 1]) {
    std::snprintf(hex, sizeof hex, "%02X", cell.attribute);
    text += hex;
  }
  return text;
}

}  // namespace kw
