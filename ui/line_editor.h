// The line editor of the local prompts: printable characters are added at
// the end up to the longest length, Backspace (or DEL) takes the last one
// back, Enter ends the line; every other key is ignored. The editor itself
// is pure: it takes keys and says what to echo.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace kw {

class LineEditor {
 public:
  explicit LineEditor(size_t longest) : longest_(longest) {}

  // Takes one key and returns what the screen must show for it: the
  // character typed, "\b \b" for one taken back, or nothing.
  std::string Take(Key key);
  bool Done() const { return done_; }
  const std::string& Text() const { return text_; }

 private:
  size_t longest_;
  std::string text_;
  bool done_ = false;
};

// Reads one line: keys from `next_key`, their echo through `echo`, until
// Enter. Returns the line without its leading and trailing blanks.
std::string EditLine(size_t longest, const std::function<Key()>& next_key,
                     const std::function<void(std::string_view)>& echo);

}  // namespace kw
