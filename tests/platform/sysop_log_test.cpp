// The sysop's messages as a board's log takes them.
#include "platform/sysop_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

TEST(LogLines, PlainUtf8LinesWithoutBellsColoursOrControlBytes) {
  const struct {
    const char* name;
    std::string message;
    std::string lines;
  } cases[] = {
      {"start-up error: bells dropped, the square as UTF-8",
       "\a\a\xFE ERROR: Unable to open file 'node.cfg'!",
       "\xE2\x96\xA0 ERROR: Unable to open file 'node.cfg'!\n"},
      {"code page 437 letters and a frame's corner", "Caf\x82 \xC9\xCD", "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\n"},
      {"a path in UTF-8 stays as the file system has it", "cannot open /bbs/l\xC3\xB6rd/PLAYER.DAT",
       "cannot open /bbs/l\xC3\xB6rd/PLAYER.DAT\n"},
      {"a lone UTF-8 lead byte is a code page 437 one", "\xC3 end", "\xE2\x94\x9C end\n"},
      {"colour sequences and other escapes dropped", "\x1b[1;31mred\x1b[0m \x1b" "7saved", "red saved\n"},
      {"NUL, DEL and other control bytes dropped; a tab reads as a blank",
       std::string("a\0b\x7f" "c\x01\td", 8), "abc d\n"},
      {"line ends inside start new lines, blank ones left out", "one\r\n\r\ntwo\rthree\n",
       "one\ntwo\nthree\n"},
      {"nothing left, nothing written", "\a\a\r\n", ""},
      {"backticks and bars are text (a path may hold them)", "/bbs/`weird|dir/", "/bbs/`weird|dir/\n"},
      {"an escape at the very end", "end\x1b[", "end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogLines(c.message), c.lines);
  }
}

TEST(DialogTextLines, EachBarStartsALineAfterTheTitle) {
  const struct {
    const char* name;
    const char* title;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"an error box", " KELWICK CONFIG ERROR #1: ",
       "Unable to find KELWICK4.DAT! Have you installed yet? |Searched for:  /bbs/KELWICK4.DAT",
       {"KELWICK CONFIG ERROR #1: Unable to find KELWICK4.DAT! Have you installed yet?",
        "Searched for:  /bbs/KELWICK4.DAT"}},
      {"blank lines of the box left out, a title without its colon", " Notice ", "first||  |last ",
       {"Notice: first", "last"}},
      {"no title", "", "only|two", {"only", "two"}},
      {"no text", " Title: ", "", {"Title:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DialogTextLines(c.title, c.text), c.lines);
  }
}

}  // namespace
}  // namespace kw
