// EditField: the line a dialog prompt edits. Characters are inserted at the
// cursor up to the longest length; Left, Right, Home and End move, Backspace
// takes back the character before the cursor and Delete the one under it.
// A preset starts selected, as dialogs do: the first character typed
// replaces it and Backspace or Delete removes it whole, while a cursor key
// keeps it for editing. A capitals field enters every letter typed as a
// capital; a number field takes digits, and a sign in front. Pure: keys in,
// text and cursor out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/key.h"

namespace kw {

enum class FieldInput { kAnyText, kCapitals, kNumber };

class EditField {
 public:
  // The preset is cut to `longest`; the cursor starts after it.
  EditField(std::string preset, size_t longest, FieldInput input);

  // True when the key belongs to the field (typed, moved or edited, or
  // refused as a character the field does not take).
  bool Take(Key key);

  // The text in code page 437, as the field shows it.
  const std::string& text() const { return text_; }
  // The text as the terminal sent it (a UTF-8 terminal's characters as their
  // UTF-8 bytes): what a typed path is on the file system.
  std::string typed_text() const;
  size_t cursor() const { return cursor_; }
  size_t longest() const { return longest_; }
  // True until the first key: the preset is still selected.
  bool preset_selected() const { return preset_selected_; }

 private:
  bool Insert(Key key);
  void Erase(size_t at);

  std::string text_;
  std::vector<std::string> typed_;  // each character of text_ as it was sent
  size_t longest_;
  FieldInput input_;
  size_t cursor_;
  bool preset_selected_;
};

}  // namespace kw
