#include "ui/dialog_box.h"

#include <algorithm>

#include "platform/ascii.h"
#include "ui/framed_box.h"
#include "ui/painter.h"

namespace kw {

namespace {

using namespace dialog_look;

// Even a one-word message gets a box wide enough to read as one.
constexpr size_t kNarrowestText = 24;
constexpr int kButtonGap = 2;
constexpr uint8_t kShadowOnBlank = 0xB0;  // light shade

// Wraps one line at the last blank that fits, or cuts it there.
void Wrap(std::string_view line, size_t width, std::vector<std::string>& out) {
  while (line.size() > width) {
    size_t cut = line.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    out.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  out.emplace_back(line);
}

// Where each part of a dialog stands on the screen.
struct Layout {
  BoxArea box;
  size_t inner = 0;  // text width inside the margins
  int text_column = 0;
  int first_text_row = 0;
  size_t text_lines = 0;
  int field_row = 0;
  int note_row = 0;
  int buttons_row = 0;
};

}  // namespace

Caption ParseCaption(std::string_view caption) {
  Caption parsed;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '~') {
      // "~K~": the letter between the marks is the hot key.
      if (i + 2 < caption.size() && caption[i + 2] == '~' && parsed.hot_key == 0) {
        parsed.hot_at = parsed.text.size();
        parsed.hot_key = UpperAscii(caption[i + 1]);
        parsed.text += caption[i + 1];
        i += 2;
      }
      continue;
    }
    parsed.text += caption[i];
  }
  return parsed;
}

std::vector<std::string> DialogLines(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t bar = text.find('|');
    Wrap(text.substr(0, bar), width, lines);
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return lines;
}

DialogBox::DialogBox(std::string_view title, std::string_view text,
                     std::vector<std::string_view> captions, int cancel_button)
    : title_(title), lines_(DialogLines(text, kWidestText)), cancel_button_(cancel_button) {
  for (std::string_view caption : captions) buttons_.push_back(ParseCaption(caption));
}

void DialogBox::AddField(EditField field) {
  field_.emplace(std::move(field));
  focus_ = 0;
}

void DialogBox::SetNote(std::string_view note, NoteLook look) {
  note_ = note;
  note_look_ = look;
}

std::optional<int> DialogBox::ButtonWithHotKey(char letter) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].hot_key != 0 && buttons_[i].hot_key == UpperAscii(letter))
      return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> DialogBox::Take(Key key) {
  // Ctrl-C, which the raw terminal passes as a byte, cancels as Esc does.
  if (key == keys::kEscape || key == keys::kCtrlC) return cancel_button_;
  if (key == keys::kTab || key == keys::kDown) {
    MoveFocus(1);
    return std::nullopt;
  }
  if (key == keys::kShiftTab || key == keys::kUp) {
    MoveFocus(-1);
    return std::nullopt;
  }
  if (std::optional<char> letter = key.AltLetter()) return ButtonWithHotKey(*letter);
  if (FieldHasFocus()) {
    if (key == keys::kEnter) return 0;
    field_->Take(key);
    return std::nullopt;
  }
  if (key == keys::kEnter || key == Key::Character(' ')) return FocusedButton();
  if (key == keys::kLeft || key == keys::kRight) {
    // Between the buttons only; the field is reached with Tab or Up.
    const int first = field_ ? 1 : 0;
    const int count = static_cast<int>(buttons_.size());
    const int step = key == keys::kRight ? 1 : -1;
    focus_ = first + (FocusedButton() + step + count) % count;
    return std::nullopt;
  }
  if (key.IsCharacter()) return ButtonWithHotKey(static_cast<char>(key.character()));
  return std::nullopt;
}

void DialogBox::Draw(LocalScreen& screen) const {
  // The size: the widest of the title, the text, the field and the buttons.
  size_t buttons_width = 0;
  for (const Caption& button : buttons_) buttons_width += button.text.size();
  if (!buttons_.empty()) buttons_width += kButtonGap * (buttons_.size() - 1);
  const size_t field_width = field_ ? std::min(field_->longest() + 1, kWidestText) : 0;
  size_t inner =
      std::max({kNarrowestText, title_.size(), buttons_width, field_width, note_.size()});
  for (const std::string& line : lines_) inner = std::max(inner, line.size());
  inner = std::min(inner, kWidestText);

  const int fixed_rows = 5 + (field_ ? 2 : 0) + (note_.empty() ? 0 : 1);
  const size_t room = static_cast<size_t>(LocalScreen::kRows - 1 - fixed_rows);
  Layout at;
  at.inner = inner;
  at.text_lines = std::min(lines_.size(), room);
  at.box.width = static_cast<int>(inner) + 4;
  at.box.height = fixed_rows + static_cast<int>(at.text_lines);
  at.box.column = (LocalScreen::kColumns - (at.box.width + 2)) / 2 + 1;
  at.box.row = (LocalScreen::kRows - (at.box.height + 1)) / 2 + 1;
  at.text_column = at.box.column + 2;
  at.first_text_row = at.box.row + 2;
  int row = at.first_text_row + static_cast<int>(at.text_lines);
  if (field_) at.field_row = row + 1, row += 2;
  if (!note_.empty()) at.note_row = row++;
  at.buttons_row = row + 1;

  DrawFramedBox(screen, at.box, kBox);
  // The shadow: right of the box and under it, the cells beneath dimmed. A
  // blank cell dims to a light shade, or the shadow would not show on a
  // black screen.
  auto dim = [&screen](int column, int r) {
    if (column < 1 || column > LocalScreen::kColumns || r < 1 || r > LocalScreen::kRows) return;
    Cell cell = screen.At(column, r);
    cell.attribute = kShadow;
    if (cell.character == ' ') cell.character = kShadowOnBlank;
    screen.Set(column, r, cell);
  };
  const int right = at.box.column + at.box.width;
  const int below = at.box.row + at.box.height;
  for (int r = at.box.row + 1; r <= below; ++r) dim(right, r), dim(right + 1, r);
  for (int c = at.box.column + 2; c < right; ++c) dim(c, below);

  if (!title_.empty()) {
    const std::string title = title_.substr(0, inner + 2);
    const int column = at.box.column + (at.box.width - static_cast<int>(title.size())) / 2;
    Painter(screen, kTitle).Text(column, at.box.row, title);
  }
  Painter text(screen, kBox);
  for (size_t i = 0; i < at.text_lines; ++i)
    text.Text(at.text_column, at.first_text_row + static_cast<int>(i), lines_[i].substr(0, inner));

  int cursor_column = at.text_column;
  int cursor_row = at.buttons_row;
  if (field_) {
    // The visible part keeps the cursor in view.
    const size_t width = std::min(field_width, inner);
    const size_t offset = field_->cursor() >= width ? field_->cursor() - width + 1 : 0;
    std::string shown = field_->text().substr(std::min(offset, field_->text().size()), width);
    shown.resize(width, ' ');
    Painter(screen, FieldHasFocus() ? kFieldFocus : kField)
        .Text(at.text_column, at.field_row, shown);
    // A selected preset stands out from the rest of the field.
    const size_t shown_text =
        std::min(field_->text().size() - std::min(offset, field_->text().size()), width);
    if (field_->preset_selected())
      Painter(screen, kFieldSelected)
          .Text(at.text_column, at.field_row, std::string_view(shown).substr(0, shown_text));
    if (FieldHasFocus()) {
      cursor_column = at.text_column + static_cast<int>(field_->cursor() - offset);
      cursor_row = at.field_row;
    }
  }
  if (!note_.empty())
    Painter(screen, note_look_ == NoteLook::kWarning ? kWarning : kNote)
        .Text(at.text_column, at.note_row, note_.substr(0, inner));

  int column = at.text_column + static_cast<int>((inner - std::min(buttons_width, inner)) / 2);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Caption& button = buttons_[i];
    const bool focused = !FieldHasFocus() && FocusedButton() == static_cast<int>(i);
    Painter(screen, focused ? kFocus : kButton).Text(column, at.buttons_row, button.text);
    if (button.hot_at != std::string::npos)
      Painter(screen, focused ? kFocusHot : kButtonHot)
          .Text(column + static_cast<int>(button.hot_at), at.buttons_row,
                std::string_view(button.text).substr(button.hot_at, 1));
    if (focused) {
      cursor_column =
          column + static_cast<int>(button.hot_at == std::string::npos ? 0 : button.hot_at);
      cursor_row = at.buttons_row;
    }
    column += static_cast<int>(button.text.size()) + kButtonGap;
  }
  screen.GotoXY(cursor_column, cursor_row);
}

}  // namespace kw
