// DialogBox: one dialog as a model that takes keys and draws itself: a
// framed box centred on the screen with a shadow, its title in the top
// frame, its text, an optional edit field with a note under it, and a row of
// buttons. Pure: keys in, the pressed button out; Draw paints the cells.
//
// Texts: "|" starts a new line ("||" leaves an empty one); a line wider than
// the box wraps at a blank, or is cut, so nothing spills outside the frame.
// Captions: the letter between two "~" is the button's hot key.
//
// Keys: Tab, Down and Shift-Tab, Up move the focus (field, then buttons);
// Left and Right move it between buttons; Enter and Space press the focused
// button (Enter in the field presses the first); the hot key, with or
// without Alt, presses its button (without Alt only while no field has the
// focus, since there it is typed); Esc or Ctrl-C presses the cancel button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "platform/screen.h"
#include "ui/edit_field.h"

namespace kw {

// A caption as shown, with the place and letter of its hot key.
struct Caption {
  std::string text;
  size_t hot_at = std::string::npos;
  char hot_key = 0;  // upper case; 0 when the caption has none
};
Caption ParseCaption(std::string_view caption);

// The dialog text as lines no wider than `width`.
std::vector<std::string> DialogLines(std::string_view text, size_t width);

namespace dialog_look {
inline constexpr uint8_t kBox = 0x1F;            // white on blue
inline constexpr uint8_t kTitle = 0x1E;          // yellow on blue
inline constexpr uint8_t kNote = 0x1B;           // light cyan on blue
inline constexpr uint8_t kWarning = 0x1C;        // light red on blue
inline constexpr uint8_t kField = 0x30;          // black on cyan
inline constexpr uint8_t kFieldFocus = 0x3F;     // white on cyan
inline constexpr uint8_t kFieldSelected = 0x70;  // a selected preset: black on light grey
inline constexpr uint8_t kButton = 0x70;         // black on light grey
inline constexpr uint8_t kButtonHot = 0x74;      // red on light grey
inline constexpr uint8_t kFocus = 0x2F;          // white on green
inline constexpr uint8_t kFocusHot = 0x2E;       // yellow on green
inline constexpr uint8_t kShadow = 0x08;         // dark grey on black
// The widest text inside the frame: box, shadow and a margin fit 80 columns.
inline constexpr size_t kWidestText = 72;
}  // namespace dialog_look

enum class NoteLook { kPlain, kWarning };

class DialogBox {
 public:
  DialogBox(std::string_view title, std::string_view text, std::vector<std::string_view> captions,
            int cancel_button);

  // Gives the dialog an edit field under its text; it takes the focus.
  void AddField(EditField field);
  // A line under the field (a number prompt's bounds).
  void SetNote(std::string_view note, NoteLook look);

  // The button a key pressed, or nothing yet.
  std::optional<int> Take(Key key);
  void Draw(LocalScreen& screen) const;

  EditField* field() { return field_ ? &*field_ : nullptr; }
  bool FieldHasFocus() const { return field_ && focus_ == 0; }
  // The focused button; -1 while the field has the focus.
  int FocusedButton() const { return field_ ? focus_ - 1 : focus_; }

 private:
  int Stops() const { return static_cast<int>(buttons_.size()) + (field_ ? 1 : 0); }
  void MoveFocus(int step) { focus_ = (focus_ + step + Stops()) % Stops(); }
  std::optional<int> ButtonWithHotKey(char letter) const;

  std::string title_;
  std::vector<std::string> lines_;
  std::vector<Caption> buttons_;
  int cancel_button_;
  std::optional<EditField> field_;
  std::string note_;
  NoteLook note_look_ = NoteLook::kPlain;
  int focus_ = 0;
};

}  // namespace kw
