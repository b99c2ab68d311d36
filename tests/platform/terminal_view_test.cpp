/*
 * Checks the bytes a TerminalView makes from a LocalScreen, and the way back from typed UTF-8 to
 * code page 437. Several tests play a frame into a second LocalScreen that stands in for the
 * terminal and compare the cells. A view remembers what it sent last: its first frame draws
 * everything, later ones just the differences, until Invalidate forces a full one again. The order
 * of Frame calls is therefore part of what is tested.
 */
#include "platform/terminal_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace kw {
namespace {

// A picture with colours, blink, box characters and a full last row.
LocalScreen SamplePicture() {
  LocalScreen screen;
  screen.Render("\x1b[;1;33m\x1b[44mYellow on blue\x1b[0m plain ");
  screen.Render("\x1b[5;10H\x1b[5;31m\xDA\xC4\xBF\x1b[6;10H\xB3 \xB3\x1b[7;10H\xC0\xC4\xD9");
  // Eighty characters fill row 25 up to its last cell, which must not scroll, neither here nor
  // when the frame is replayed.
  screen.Render("\x1b[25;1H\x1b[;36m\x1b[47m" + std::string(80, '\xFE'));
  // Parks the cursor away from the text, so a frame has to move it back after drawing.
  screen.Render("\x1b[12;40H");
  return screen;
}

TEST(TerminalView, FirstFrameRoundTripsThroughTheInterpreter) {
  LocalScreen picture = SamplePicture();
  TerminalView view(TerminalEncoding::kCp437);
  LocalScreen replay;
  // Without a clear or a full redraw in the first frame, this text and its background would
  // survive in the replay.
  replay.Render("\x1b[45mstale");  // whatever the terminal showed before
  replay.Render(view.Frame(picture));
  EXPECT_EQ(replay.Cells(), picture.Cells());
  EXPECT_EQ(replay.CursorColumn(), 40);
  EXPECT_EQ(replay.CursorScreenRow(), 12);
}

TEST(TerminalView, LaterFramesWriteOnlyChangedCells) {
  LocalScreen picture = SamplePicture();
  TerminalView view(TerminalEncoding::kCp437);
  LocalScreen replay;
  replay.Render(view.Frame(picture));
  EXPECT_EQ(view.Frame(picture), "");  // nothing changed, cursor in place

  picture.Render("\x1b[3;70H\x1b[;32mok");
  std::string frame = view.Frame(picture);
  // One move, one colour change and two letters. The cursor is then at column 72, where the
  // picture wants it, so no second move follows.
  EXPECT_EQ(frame, "\x1b[3;70H\x1b[0;32;40mok");  // the cursor ends right after "ok"
  replay.Render(frame);
  EXPECT_EQ(replay.Cells(), picture.Cells());

  picture.Render("\x1b[1;1H");  // only the cursor moved
  EXPECT_EQ(view.Frame(picture), "\x1b[1;1H");

  view.Invalidate();
  // A full frame has 80 x 25 = 2000 cells of at least one byte each, plus its sequences.
  EXPECT_GT(view.Frame(picture).size(), 2000u);
}

TEST(TerminalView, Utf8TranslatesCodePage437) {
  LocalScreen screen;
  screen.Render("\xFE\xB3\xF0\x82z");
  // Set puts the byte into the cell directly. As UTF-8 it can be shown as the glyph U+263A, but as
  // a raw byte it would act as a control code.
  screen.Set(10, 1, Cell{0x01, 0x07});
  TerminalView view(TerminalEncoding::kUtf8);
  std::string frame = view.Frame(screen);
  EXPECT_NE(frame.find("\u25A0\u2502\u2261\u00E9z"), std::string::npos);
  EXPECT_NE(frame.find("\u263A"), std::string::npos);

  TerminalView raw(TerminalEncoding::kCp437);
  std::string bytes = raw.Frame(screen);
  EXPECT_NE(bytes.find("\xFE\xB3\xF0\x82z"), std::string::npos);
  EXPECT_EQ(bytes.find('\x01'), std::string::npos);  // control bytes never reach the terminal
}

TEST(TerminalView, RingsTheBellOncePerBell) {
  LocalScreen screen;
  TerminalView view(TerminalEncoding::kCp437);
  // Takes the full first frame out of the way, so that the next one holds nothing but the bells.
  view.Frame(screen);
  screen.Render("\a\a");
  EXPECT_EQ(view.Frame(screen), "\a\a");
  EXPECT_EQ(view.Frame(screen), "");
}

TEST(TerminalView, HidesAndShowsTheCursorWhenTheScreenAsks) {
  LocalScreen picture = SamplePicture();
  TerminalView view(TerminalEncoding::kCp437);
  LocalScreen replay;
  replay.Render(view.Frame(picture));
  EXPECT_FALSE(view.CursorHidden());
  picture.SetCursorVisible(false);
  EXPECT_EQ(view.Frame(picture), kHideCursor);
  EXPECT_TRUE(view.CursorHidden());
  EXPECT_EQ(view.Frame(picture), "");  // said once
  picture.SetCursorVisible(true);
  EXPECT_EQ(view.Frame(picture), kShowCursor);
  EXPECT_FALSE(view.CursorHidden());
}

// Each sequence starts with 0 to drop an earlier bright or blink. For 0xC1, bit 0x80 gives 5,
// foreground 1 gives 34 and background 4 gives 41; bit 0x08 is clear, so there is no 1.
TEST(TerminalView, SgrForAttribute) {
  EXPECT_EQ(SgrForAttribute(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(SgrForAttribute(0x1E), "\x1b[0;1;33;44m");
  EXPECT_EQ(SgrForAttribute(0xC1), "\x1b[0;5;34;41m");
}

// The first non-empty value of LC_ALL, LC_CTYPE and LANG decides alone: LC_ALL "C" wins over two
// UTF-8 settings below it.
TEST(TerminalView, EncodingFollowsTheLocale) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    TerminalEncoding expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "en_GB.UTF-8", TerminalEncoding::kUtf8},
      {nullptr, nullptr, "C", TerminalEncoding::kCp437},
      {nullptr, "C.utf8", "C", TerminalEncoding::kUtf8},
      {"C", "C.UTF-8", "en_US.UTF-8", TerminalEncoding::kCp437},
      {"", "", "de_DE.UTF-8", TerminalEncoding::kUtf8},  // empty values do not count
      {nullptr, nullptr, nullptr, TerminalEncoding::kCp437},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    // A null value removes the variable, so neither the caller's environment nor the previous case
    // shows through.
    auto set = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("LC_ALL", c.lc_all);
    set("LC_CTYPE", c.lc_ctype);
    set("LANG", c.lang);
    EXPECT_EQ(EncodingFromLocale(), c.expected);
  }
}

TEST(Utf8ToCp437, TypedCharactersBecomeTheirCodePageBytes) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::string bytes;
  } cases[] = {
      {"ASCII and terminal sequences pass", {"ab\x1b[A"}, "ab\x1b[A"},
      {"accented letter", {"\xC3\xA9"}, "\x82"},
      {"box drawing", {"\xE2\x94\x80"}, "\xC4"},
      {"split between reads", {"x\xE2\x94", "\x80y"}, "x\xC4y"},
      {"not in the code page", {"\xE2\x82\xAC"}, "?"},
      {"stray continuation byte", {"\xA9" "a"}, "?a"},
      {"sequence cut by ASCII", {"\xC3" "a"}, "?a"},
      {"the code page's lower glyphs stay unreachable", {"\xE2\x98\xBA"}, "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The converter holds back an incomplete character, so each case needs its own. "\xE2\x94"
    // yields nothing until "\x80" completes it to "\xC4"; an "a" after "\xC3" yields "?" for the
    // broken character and is itself kept.
    Utf8ToCp437 typed;
    std::string out;
    for (const std::string& read : c.reads) out += typed.Feed(read);
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
}  // namespace kw
