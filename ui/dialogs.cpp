#include "ui/dialogs.h"

#include <algorithm>
#include <optional>

#include "console/text.h"
#include "platform/files.h"

namespace kw {

namespace {

constexpr int kFirstButton = 0;
constexpr int kSecondButton = 1;

std::string BoundsNote(int32_t lowest, int32_t highest) {
  return "A number from " + NumText(lowest) + " to " + NumText(highest) + ".";
}

}  // namespace

int Dialogs::Show(DialogBox& box, const std::function<bool(int button)>& accept) {
  LocalScreen& screen = device_.writer().screen();
  const LocalScreen::Grid beneath = screen.Cells();
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  // A field shows where typing goes, also over a screen that hides the cursor.
  const bool cursor_was_visible = screen.CursorVisible();
  if (box.field()) screen.SetCursorVisible(true);
  int pressed = 0;
  for (;;) {
    screen.SetCells(beneath);
    box.Draw(screen);
    const std::optional<int> button = box.Take(device_.ReadKey());
    if (button && accept(*button)) {
      pressed = *button;
      break;
    }
  }
  screen.SetCells(beneath);
  screen.GotoXY(column, row);
  screen.SetCursorVisible(cursor_was_visible);
  return pressed;
}

void Dialogs::MessageBox(std::string_view title, std::string_view text) {
  DialogBox box(title, text, {kOkCaption}, kFirstButton);
  Show(box);
}

bool Dialogs::YesNoBox(std::string_view title, std::string_view text) {
  DialogBox box(title, text, {kYesCaption, kNoCaption}, kSecondButton);
  return Show(box) == kFirstButton;
}

bool Dialogs::OkCancelBox(std::string_view title, std::string_view text) {
  DialogBox box(title, text, {kOkCaption, kCancelCaption}, kSecondButton);
  return Show(box) == kFirstButton;
}

std::string Dialogs::TextPrompt(std::string_view prompt, std::string_view title,
                                std::string_view preset, size_t longest, PromptCase letter_case) {
  const FieldInput input = letter_case == PromptCase::kCapitals && longest <= kLongestCapitalsPrompt
                               ? FieldInput::kCapitals
                               : FieldInput::kAnyText;
  DialogBox box(title, prompt, {kOkCaption, kCancelCaption}, kSecondButton);
  box.AddField(EditField(std::string(preset), longest, input));
  if (Show(box) != kFirstButton) return std::string(preset);
  return box.field()->text();
}

std::optional<std::string> Dialogs::PathPrompt(std::string_view prompt, std::string_view title,
                                               size_t longest) {
  DialogBox box(title, prompt, {kOkCaption, kCancelCaption}, kSecondButton);
  box.AddField(EditField("", longest, FieldInput::kAnyText));
  if (Show(box) != kFirstButton) return std::nullopt;
  return box.field()->typed_text();
}

int32_t Dialogs::NumberPrompt(std::string_view prompt, std::string_view title, int32_t preset,
                              int32_t lowest, int32_t highest) {
  // Room for the longer bound with its sign.
  const size_t longest = std::max(NumText(lowest).size(), NumText(highest).size());
  DialogBox box(title, prompt, {kOkCaption, kCancelCaption}, kSecondButton);
  box.AddField(
      EditField(NumText(std::clamp(preset, lowest, highest)), longest, FieldInput::kNumber));
  box.SetNote(BoundsNote(lowest, highest), NoteLook::kPlain);
  int32_t value = preset;
  const int pressed = Show(box, [&](int button) {
    if (button != kFirstButton) return true;
    const std::string& text = box.field()->text();
    const int32_t typed = StrictNum(text);
    const bool read = !text.empty() && (typed != -1 || text == "-1");
    if (read && typed >= lowest && typed <= highest) {
      value = typed;
      return true;
    }
    // Out of bounds or no number: the nearest bound (or the preset) stands in
    // the field, so the next Enter takes a value that is allowed.
    const int32_t nearest =
        read ? std::clamp(typed, lowest, highest) : std::clamp(preset, lowest, highest);
    *box.field() = EditField(NumText(nearest), longest, FieldInput::kNumber);
    box.SetNote("Only " + NumText(lowest) + " to " + NumText(highest) + " is allowed.",
                NoteLook::kWarning);
    return false;
  });
  return pressed == kFirstButton ? value : preset;
}

bool CopyFile(const std::string& source, const std::string& target) {
  try {
    const std::optional<std::string> bytes = ReadWholeFile(ResolveDosName(source));
    if (!bytes) return false;
    WriteFileAtomic(ResolveDosName(target), *bytes);
    return true;
  } catch (const NotRegularFileError&) {
    throw;  // a link planted in the copy's place: never passed over
  } catch (const FatalIoError&) {
    return false;
  }
}

void DeleteFile(const std::string& name) { EraseIfThere(name); }

}  // namespace kw
