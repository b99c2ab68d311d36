#include "ui/line_editor.h"

namespace kw {

namespace {
constexpr uint8_t kDel = 127;
constexpr uint8_t kFirstPrintable = 32;
constexpr std::string_view kRubOut = "\b \b";
}  // namespace

std::string LineEditor::Take(Key key) {
  if (done_ || key.IsExtended()) return {};
  if (key == keys::kEnter) {
    done_ = true;
    return {};
  }
  if (key == keys::kBackspace || key.character() == kDel) {
    if (text_.empty()) return {};
    text_.pop_back();
    return std::string(kRubOut);
  }
  if (key.character() < kFirstPrintable || text_.size() >= longest_) return {};
  text_.push_back(static_cast<char>(key.character()));
  return std::string(1, static_cast<char>(key.character()));
}

std::string EditLine(size_t longest, const std::function<Key()>& next_key,
                     const std::function<void(std::string_view)>& echo) {
  LineEditor editor(longest);
  while (!editor.Done()) {
    const std::string shown = editor.Take(next_key());
    if (!shown.empty()) echo(shown);
  }
  const std::string& text = editor.Text();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace kw
