#include "ui/edit_field.h"

#include "platform/ascii.h"

namespace kw {

namespace {
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kDel = 127;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

EditField::EditField(std::string preset, size_t longest, FieldInput input)
    : text_(std::move(preset)), longest_(longest), input_(input) {
  if (text_.size() > longest_) text_.resize(longest_);
  for (char c : text_) typed_.emplace_back(1, c);
  cursor_ = text_.size();
  preset_selected_ = !text_.empty();
}

std::string EditField::typed_text() const {
  std::string typed;
  for (const std::string& character : typed_) typed += character;
  return typed;
}

bool EditField::Insert(Key key) {
  char character = static_cast<char>(key.character());
  if (text_.size() >= longest_) return true;
  if (input_ == FieldInput::kNumber) {
    const bool sign = character == '-' || character == '+';
    const bool sign_in_front = !text_.empty() && (text_[0] == '-' || text_[0] == '+');
    if (sign ? cursor_ != 0 || sign_in_front
             : !IsDigit(character) || (cursor_ == 0 && sign_in_front))
      return true;
  }
  std::string typed = key.typed();
  if (input_ == FieldInput::kCapitals) {
    character = UpperAscii(character);
    if (typed.size() == 1) typed[0] = character;
  }
  typed_.insert(typed_.begin() + static_cast<std::ptrdiff_t>(cursor_), std::move(typed));
  text_.insert(cursor_++, 1, character);
  return true;
}

void EditField::Erase(size_t at) {
  text_.erase(at, 1);
  typed_.erase(typed_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool EditField::Take(Key key) {
  const bool printable =
      key.IsCharacter() && key.character() >= kFirstPrintable && key.character() != kDel;
  const bool deleting =
      key == keys::kBackspace || key == Key::Character(kDel) || key == keys::kDelete;
  if (preset_selected_ && (printable || deleting)) {
    text_.clear();
    typed_.clear();
    cursor_ = 0;
  }
  preset_selected_ = false;
  if (key == keys::kLeft) {
    if (cursor_ > 0) --cursor_;
  } else if (key == keys::kRight) {
    if (cursor_ < text_.size()) ++cursor_;
  } else if (key == keys::kHome) {
    cursor_ = 0;
  } else if (key == keys::kEnd) {
    cursor_ = text_.size();
  } else if (key == keys::kBackspace || key == Key::Character(kDel)) {
    if (cursor_ > 0) Erase(--cursor_);
  } else if (key == keys::kDelete) {
    if (cursor_ < text_.size()) Erase(cursor_);
  } else if (printable) {
    return Insert(key);
  } else {
    return false;
  }
  return true;
}

}  // namespace kw
