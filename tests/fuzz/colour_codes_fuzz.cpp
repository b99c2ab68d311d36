// Backtick colour codes, tilde commands and caret-backslash codes, as texts
// from the game's files and the players' names reach them: translated,
// stripped and written on the local screen.
#include "console/console.h"
#include "fuzz_support.h"
#include "platform/screen.h"
#include "ui/local_device.h"

namespace {

void CheckCursor(const kw::LocalScreen& screen) {
  FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= kw::LocalScreen::kColumns);
  FUZZ_CHECK(screen.CursorRow() >= 1 && screen.CursorRow() <= kw::LocalScreen::kRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = kw::fuzz::AsText(data, size);

  const std::string tilde = kw::BacktickToTilde(text);
  FUZZ_CHECK(tilde.find('`') == std::string::npos);
  for (kw::BacktickCodes codes : {kw::BacktickCodes::kOff, kw::BacktickCodes::kOn}) {
    const std::string visible = kw::StripTilde(text, codes);
    FUZZ_CHECK(visible.find('~') == std::string::npos);
    FUZZ_CHECK(visible.size() <= text.size());
    if (codes == kw::BacktickCodes::kOn)
      FUZZ_CHECK(visible == kw::StripTilde(tilde, kw::BacktickCodes::kOff));
  }

  kw::fuzz::FuzzClock clock;
  kw::LocalScreen screen;
  kw::LocalDevice device(screen, nullptr, clock);
  kw::Console console(device);
  // The three writers differ only in where the line starts and ends: one of
  // them per input, chosen by its length.
  for (bool codes : {false, true}) {
    console.SetBacktickCodesOn(codes);
    switch (size % 3) {
      case 0: console.WriteColor(text); break;
      case 1: console.WriteColorLine(text); break;
      default: console.WriteCenteredLine(text); break;
    }
    CheckCursor(screen);
  }
  device.WriteCodes(text);
  CheckCursor(screen);
  return 0;
}
