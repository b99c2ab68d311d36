// Dialogs: the message box, yes/no box, OK/Cancel box, text prompt and
// number prompt of the sysop commands and the editor, each a DialogBox drawn
// over the local screen until a button is pressed; the screen beneath comes
// back afterwards. Plus the toolkit's copy file and delete file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/dialog_box.h"
#include "ui/local_device.h"

namespace kw {

inline constexpr std::string_view kOkCaption = "   ~O~K   ";
inline constexpr std::string_view kCancelCaption = " ~C~ancel ";
inline constexpr std::string_view kYesCaption = "   ~Y~es   ";
inline constexpr std::string_view kNoCaption = "   ~N~o   ";

// Whether a text prompt enters letters as capitals; it does only for prompts
// of at most kLongestCapitalsPrompt characters.
enum class PromptCase { kAsTyped, kCapitals };
inline constexpr size_t kLongestCapitalsPrompt = 30;

class Dialogs {
 public:
  explicit Dialogs(LocalDevice& device) : device_(device) {}

  // One button, OK; returns when it is pressed (or Esc).
  void MessageBox(std::string_view title, std::string_view text);
  // True for Yes; No and Esc are false.
  bool YesNoBox(std::string_view title, std::string_view text);
  // True for OK; Cancel and Esc are false.
  bool OkCancelBox(std::string_view title, std::string_view text);
  // The text as edited when accepted (Enter or OK); the preset unchanged when
  // cancelled (Cancel, Esc or Ctrl-C).
  std::string TextPrompt(std::string_view prompt, std::string_view title, std::string_view preset,
                         size_t longest, PromptCase letter_case);
  // A prompt for a path, preset empty: the bytes the terminal sent (a UTF-8
  // terminal's characters as UTF-8), which the field shows in code page 437;
  // nullopt when cancelled.
  std::optional<std::string> PathPrompt(std::string_view prompt, std::string_view title,
                                        size_t longest);
  // The number entered, within lowest..highest, when accepted; the preset
  // when cancelled. A number out of bounds is not taken: the field shows the
  // nearest bound instead and says so.
  int32_t NumberPrompt(std::string_view prompt, std::string_view title, int32_t preset,
                       int32_t lowest, int32_t highest);

 private:
  // Shows the box until a button is pressed that `accept` takes.
  int Show(DialogBox& box, const std::function<bool(int button)>& accept);
  int Show(DialogBox& box) {
    return Show(box, [](int) { return true; });
  }

  LocalDevice& device_;
};

// Copies the whole file over the target; false when it could not (the
// callers go on without the copy).
bool CopyFile(const std::string& source, const std::string& target);
// Deletes the file if it exists.
void DeleteFile(const std::string& name);

}  // namespace kw
