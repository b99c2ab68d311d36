// Golden pictures of the sysop's status line: every layout, every page, with
// a caller and in local mode. Rows not named must stay blank.
#include <gtest/gtest.h>

#include <map>

#include "tests/door_input/input_fixture.h"

namespace kw {
namespace {

constexpr uint8_t kF1 = 59;

// Shows `page` the way the sysop gets it (F1 to F4), then returns at the next
// key. The picture is taken at 12:00:02.
void ShowPage(InputFixture& f, int page) {
  if (page > 0) f.terminal.AddExtendedKey(static_cast<uint8_t>(kF1 - 1 + page), 1000);
  f.terminal.AddKey('x', 2500);
  ASSERT_EQ(f.ReadKey().key, Char('x'));
}

std::string RepeatedAttribute(const char* hex) {
  std::string row;
  for (int i = 0; i < LocalScreen::kColumns; ++i) row += hex;
  return row;
}

// Named rows show their text in white on blue; every other row is blank grey.
void ExpectPicture(const LocalScreen& screen, const std::map<int, std::string>& rows) {
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    auto expected = rows.find(row);
    bool status_row = expected != rows.end();
    EXPECT_EQ(Trimmed(screen, row), status_row ? expected->second : "");
    EXPECT_EQ(screen.RowAttributes(row), RepeatedAttribute(status_row ? "1F" : "07"));
  }
}

struct LayoutCase {
  int style;
  CallerMode mode;
  int program_row;
  const char* program_line;  // on every page
  int caller_row;
  const char* pages[5];      // the caller row of pages 0 to 4
};

const LayoutCase kCases[] = {
    {0, CallerMode::kRemote, 25, nullptr, 25,
     {"Jo Caller           Kelwick's House v4.30 Node: 3 (38400)                29:58",
      "[F1] Help [F2] User Info [F3] Prog Info [F7] +5Min [F8] -5Min [F10] Exit 29:58",
      "Jo Caller   Oslo  Security: 50                                           29:58",
      "Kelwick's House v4.30  v4.30       Ann Author                            29:58",
      "Jo Caller                  jo@example.org    Alias: JC                   29:58"}},
    {0, CallerMode::kLocal, 25, nullptr, 25,
     {"Jo Caller           Kelwick's House v4.30  Node: 3 LOCAL                 29:58",
      "[F1] Help [F2] User Info [F3] Prog Info [F7] +5Min [F8] -5Min [F10] Exit 29:58",
      "Jo Caller   Oslo  Security: 50                                           29:58",
      "Kelwick's House v4.30  v4.30       Ann Author                            29:58",
      "Jo Caller                  jo@example.org    Alias: JC                   29:58"}},
    {1, CallerMode::kRemote, 1,
     " Kelwick's House v4.30 \xB3 Node : 3 (38400)                                29:58", 25,
     {" Jo Caller \xB3 [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller \xB3 Oslo                                            Security Level: 50",
      " Jo Caller \xB3 jo@example.org                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
    {1, CallerMode::kLocal, 1,
     " Kelwick's House v4.30 \xB3 Node : 3 ( Local )                              29:58", 25,
     {" Jo Caller \xB3 [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller \xB3 Oslo                                            Security Level: 50",
      " Jo Caller \xB3 jo@example.org                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
    {2, CallerMode::kRemote, 25,
     " Kelwick's House v4.30         Node : 3 (38400)                          29:58", 24,
     {" Jo Caller                                            [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller (Oslo)                                            Security Level: 50",
      " Jo Caller (jo@example.org)                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
    {2, CallerMode::kLocal, 25,
     " Kelwick's House v4.30        Node : 3 ( Local )                         29:58", 24,
     {" Jo Caller                                            [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller (Oslo)                                            Security Level: 50",
      " Jo Caller (jo@example.org)                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
    {3, CallerMode::kRemote, 1,
     " Kelwick's House v4.30         Node : 3 (38400)                          29:58", 2,
     {" Jo Caller                                            [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller (Oslo)                                            Security Level: 50",
      " Jo Caller (jo@example.org)                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
    {3, CallerMode::kLocal, 1,
     " Kelwick's House v4.30        Node : 3 ( Local )                         29:58", 2,
     {" Jo Caller                                            [F1] = Toggle Help On/Off",
      " [F2/F3]User Info \xB3 [F4]Prog Info \xB3 [F5]Chat \xB3 [F7]+5Min \xB3 [F8]-5Min \xB3 [F10]Bye",
      " Jo Caller (Oslo)                                            Security Level: 50",
      " Jo Caller (jo@example.org)                                           Alias: JC",
      "                 Kelwick's House v4.30  v4.30 Author: Ann Author"}},
};

TEST(StatusLine, GoldenPicturesOfEveryLayoutAndPage) {
  for (const LayoutCase& c : kCases) {
    for (int page = 0; page < 5; ++page) {
      SCOPED_TRACE("style " + std::to_string(c.style) +
                   (c.mode == CallerMode::kLocal ? " local" : " remote") + " page " +
                   std::to_string(page));
      InputFixture f(c.mode, c.style);
      ShowPage(f, page);
      std::map<int, std::string> rows{{c.caller_row, c.pages[page]}};
      if (c.program_line) rows[c.program_row] = c.program_line;
      ExpectPicture(f.screen, rows);
      EXPECT_EQ(f.Sent(), "");  // the caller never sees the status line
    }
  }
}

TEST(StatusLine, KeepsTheCallersWindowCursorAndColours) {
  const struct {
    int style, top, bottom;
  } windows[] = {{0, 1, 24}, {1, 2, 24}, {2, 1, 23}, {3, 3, 25}};
  for (const auto& w : windows) {
    SCOPED_TRACE("style " + std::to_string(w.style));
    InputFixture f(CallerMode::kRemote, w.style);
    f.door->StatusLine();  // DoorStart's first draw sets the window
    f.door->DoorColor(14, 0);
    f.door->DoorGotoXY(10, 5);
    f.clock.Advance(1000);
    f.door->StatusLine();
    EXPECT_EQ(f.screen.WindowTop(), w.top);
    EXPECT_EQ(f.screen.WindowBottom(), w.bottom);
    EXPECT_EQ(f.screen.CursorColumn(), 10);
    EXPECT_EQ(f.screen.CursorRow(), 5);
    EXPECT_EQ(f.screen.Foreground(), 14);
    EXPECT_EQ(f.screen.Background(), 0);
  }
}

TEST(StatusLine, F1TogglesHelpAndBringsTheMainLineBack) {
  InputFixture f;
  for (int64_t at : {1000, 3000}) f.terminal.AddExtendedKey(kF1, at);
  f.terminal.AddKey('x', 4500);
  ASSERT_EQ(f.ReadKey().key, Char('x'));
  ASSERT_GE(f.picturing.pictures.size(), 2u);
  EXPECT_EQ(Trimmed(f.picturing.pictures[1], 25).substr(0, 9), "[F1] Help");
  EXPECT_EQ(Trimmed(f.screen, 25).substr(0, 9), "Jo Caller");
}

TEST(StatusLine, RedrawsAtMostOncePerClockSecond) {
  InputFixture f;
  f.door->StatusLine();
  f.screen.Set(1, 25, Cell{'#', 0x07});
  f.clock.Advance(900);
  f.door->StatusLine();
  EXPECT_EQ(f.screen.At(1, 25).character, '#');
  f.clock.Advance(100);
  f.door->StatusLine();
  EXPECT_EQ(f.screen.At(1, 25).character, 'J');
}

TEST(StatusLine, EachSecondPaintsItsRowsAnewWithTheFieldsAsTheyAreThen) {
  const struct {
    int style;
    std::vector<int> rows;
  } layouts[] = {{0, {25}}, {1, {1, 25}}};
  for (const auto& [style, rows] : layouts) {
    SCOPED_TRACE("style " + std::to_string(style));
    InputFixture f(CallerMode::kRemote, style);
    f.door->StatusLine();
    const Cell drawn = f.screen.At(2, 25);
    for (int row : rows) f.screen.Set(2, row, Cell{'#', 0x07});
    f.clock.Advance(1000);
    f.door->StatusLine();
    for (int row : rows) EXPECT_NE(f.screen.At(2, row), (Cell{'#', 0x07})) << "row " << row;
    EXPECT_EQ(f.screen.At(2, 25), drawn);
    f.door->info().CallerName = "Al Other";
    f.clock.Advance(1000);
    f.door->StatusLine();
    EXPECT_NE(Trimmed(f.screen, 25).find("Al Other"), std::string::npos);
  }
}

}  // namespace
}  // namespace kw
