#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "console/console.h"
#include "tests/door_output/door_fixture.h"

namespace kw {
namespace {

const std::string kEsc = "\x1b";

struct SgrCase {
  const char* name;
  std::function<void(Door&)> action;
  std::string expected;
};

TEST(DoorOutput, ColourAndCursorSequences) {
  const SgrCase cases[] = {
      {"grey on black is a reset", [](Door& d) { d.DoorColor(7, 0); }, kEsc + "[;37m" + kEsc + "[0m"},
      {"yellow on black", [](Door& d) { d.DoorColor(14, 0); }, kEsc + "[;1;33m" + kEsc + "[40m"},
      {"white on blue", [](Door& d) { d.DoorColor(15, 1); }, kEsc + "[;1;37m" + kEsc + "[44m"},
      {"green", [](Door& d) { d.DoorForeground(2); }, kEsc + "[;32m"},
      {"light green", [](Door& d) { d.DoorForeground(10); }, kEsc + "[;1;32m"},
      {"dark grey", [](Door& d) { d.DoorForeground(8); }, kEsc + "[;1;30m"},
      {"black", [](Door& d) { d.DoorForeground(0); }, kEsc + "[;30m"},
      {"brown background", [](Door& d) { d.DoorBackground(6); }, kEsc + "[43m"},
      {"background 9 sends nothing", [](Door& d) { d.DoorBackground(9); }, ""},
      {"clear after grey", [](Door& d) { d.DoorForeground(7); d.DoorClearScreen(); },
       kEsc + "[;37m" + kEsc + "[0m" + kEsc + "[2J" + kEsc + "[H"},
      {"clear after yellow", [](Door& d) { d.DoorForeground(14); d.DoorClearScreen(); },
       kEsc + "[;1;33m" + kEsc + "[40m" + kEsc + "[2J" + kEsc + "[H"},
      {"clear to end of line", [](Door& d) { d.DoorForeground(12); d.DoorClearEol(); },
       kEsc + "[;1;31m" + kEsc + "[40m" + kEsc + "[K"},
      {"goto", [](Door& d) { d.DoorGotoXY(25, 7); }, kEsc + "[7;25f"},
  };
  for (const SgrCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    c.action(*f.door);
    EXPECT_EQ(f.Sent(), c.expected);
  }
}

TEST(DoorOutput, BackgroundAboveSevenChangesNothing) {
  DoorFixture f;
  f.door->DoorColor(3, 5);
  f.door->DoorBackground(9);
  EXPECT_EQ(f.door->output().CurrentFore(), 3);
  EXPECT_EQ(f.door->output().CurrentBack(), 5);
}

TEST(DoorOutput, LocalScreenShowsTheSameColours) {
  DoorFixture f;
  f.door->DoorColor(10, 0);
  f.door->DoorWrite("A");
  f.door->DoorColor(15, 1);
  f.door->DoorWrite("B");
  f.door->DoorColor(7, 0);
  f.door->DoorWrite("C");
  EXPECT_EQ(f.screen.RowText(1).substr(0, 3), "ABC");
  EXPECT_EQ(f.screen.RowAttributes(1).substr(0, 6), "0A1F07");
}

TEST(DoorOutput, WriteLnSendsCrLfAndEndsTheLocalLineInBlack) {
  DoorFixture f;
  f.door->DoorColor(15, 1);
  f.door->DoorWriteLn("Hi");
  f.door->DoorWrite("x");
  EXPECT_EQ(f.Sent(), kEsc + "[;1;37m" + kEsc + "[44mHi\r\nx");
  EXPECT_EQ(f.screen.RowText(2).substr(0, 1), "x");
  EXPECT_EQ(f.screen.CursorColumn(), 2);
  // The new line itself is not painted blue; the text written on it is.
  EXPECT_EQ(f.screen.RowAttributes(2).substr(0, 4), "1F07");
  f.door->DoorWriteLines(0);
  EXPECT_EQ(f.Sent(), "");
  f.door->DoorWriteLines(2);
  EXPECT_EQ(f.Sent(), "\r\n\r\n");
  EXPECT_EQ(f.screen.CursorRow(), 4);
}

TEST(DoorOutput, LocalModeSendsNothingButShowsEverything) {
  DoorFixture f;
  f.door->info().LocalMode = true;
  f.door->DoorColor(14, 0);
  f.door->DoorWriteLn("Local");
  f.door->DoorWriteChar('!');
  EXPECT_EQ(f.Sent(), "");
  EXPECT_EQ(f.screen.RowText(1).substr(0, 5), "Local");
  EXPECT_EQ(f.screen.RowText(2).substr(0, 1), "!");
  EXPECT_EQ(f.screen.RowAttributes(1).substr(0, 2), "0E");
}

TEST(DoorOutput, WriteCodes) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"more prompt", "^\\02  <^\\0AMORE^\\02>",
       kEsc + "[;32m" + kEsc + "[40m  <" + kEsc + "[;1;32m" + kEsc + "[40mMORE" + kEsc + "[;32m" +
           kEsc + "[40m>"},
      {"clear and line feed", "a^\\CLb^\\LFc", "a" + kEsc + "[40m" + kEsc + "[2J" + kEsc + "[Hb\r\nc"},
      {"invalid background digit keeps the background", "^\\9e", kEsc + "[;1;33m"},
      {"invalid foreground digit keeps the foreground", "^\\4x", kEsc + "[41m"},
      {"code in the last four characters", "ab^\\01", "ab" + kEsc + "[;34m" + kEsc + "[40m"},
      {"code cut short is dropped", "ab^\\0", "ab"},
      {"caret alone is text", "^a\\", "^a\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.door->DoorWriteCodes(c.text);
    EXPECT_EQ(f.Sent(), c.expected);
  }
}

TEST(DoorOutput, MorePromptCodesLeaveGreenOnBlack) {
  DoorFixture f;
  f.door->DoorWriteCodes("^\\02  <^\\0AMORE^\\02>");
  EXPECT_EQ(f.screen.RowText(1).substr(0, 8), "  <MORE>");
  EXPECT_EQ(f.screen.RowAttributes(1).substr(0, 16), "0202020A0A0A0A02");
  EXPECT_EQ(f.door->output().CurrentFore(), 2);
  EXPECT_EQ(f.door->output().CurrentBack(), 0);
}

TEST(DoorOutput, CenterText) {
  EXPECT_EQ(Door::DoorCenterText(""), std::string(40, ' '));
  EXPECT_EQ(Door::DoorCenterText("abcdefghij"), std::string(35, ' ') + "abcdefghij");
  EXPECT_EQ(Door::DoorCenterText(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(Door::DoorCenterText(std::string(79, 'x')), " " + std::string(79, 'x'));
}

class ShowFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("kw_showfile_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path directory_;
};

TEST_F(ShowFileTest, EachLineEndsInCrLf) {
  DoorFixture f;
  f.door->DoorShowFile(Write("local.ans", "one\r\ntwo\nthree"));
  EXPECT_EQ(f.Sent(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(f.screen.RowText(3).substr(0, 5), "three");
}

TEST_F(ShowFileTest, NameIsResolvedIgnoringCase) {
  DoorFixture f;
  Write("local.ans", "hello\r\n");
  f.door->DoorShowFile((directory_ / "LOCAL.ANS").string());
  EXPECT_EQ(f.Sent(), "hello\r\n");
}

TEST_F(ShowFileTest, LongLinesAreCutAndCtrlZEndsTheText) {
  DoorFixture f;
  f.door->DoorShowFile(Write("art.ans", std::string(300, 'a') + "\r\nend\r\n\x1aSAUCE00"));
  EXPECT_EQ(f.Sent(), std::string(255, 'a') + "\r\nend\r\n");
}

TEST_F(ShowFileTest, MissingFileOrDirectorySendsNothing) {
  DoorFixture f;
  f.door->DoorShowFile((directory_ / "none.ans").string());
  f.door->DoorShowFile(directory_.string());
  EXPECT_EQ(f.Sent(), "");
  EXPECT_EQ(f.screen.CursorRow(), 1);
}

TEST(DoorOutput, FullScreenOfColourCodedTextGoesOutInAtMostTwoWrites) {
  DoorFixture f;
  Console console(*f.door);
  console.SetBacktickCodesOn(true);
  for (int line = 0; line < 23; ++line) {
    // About 65 bytes a line: eight colour changes and their words.
    std::string text;
    for (int word = 0; word < 8; ++word) text += std::string("`") + "123456789!@#$%"[(line + word) % 14] + "Word ";
    console.WriteColorLine(text);
  }
  f.door->FlushOutput();
  std::string output = f.caller->Output();
  EXPECT_GE(output.size(), 1500u);
  EXPECT_LE(f.caller->writes().size(), 2u);
  EXPECT_NE(f.screen.RowText(23).find("Word"), std::string::npos);
}

TEST(DoorOutput, LocalMessageGoesToTheScreenAndTheSysop) {
  DoorFixture f;
  f.door->LocalMessage("\a\aNo drop file!");
  EXPECT_EQ(f.Sent(), "");
  EXPECT_EQ(f.screen.RowText(1).substr(0, 13), "No drop file!");
  EXPECT_EQ(f.screen.CursorRow(), 2);
  ASSERT_EQ(f.terminal.sysop_reports().size(), 1u);
  EXPECT_EQ(f.terminal.sysop_reports()[0], "\a\aNo drop file!");
}

TEST(DoorOutput, WaitLocalKeyBlocksUntilTheKeyArrives) {
  DoorFixture f(TerminalMode::kAttached);
  f.terminal.AddKey('k', 30000);
  f.door->DoorWrite("press a key");
  Key key = f.door->WaitLocalKey();
  EXPECT_EQ(key, Key::Character('k'));
  EXPECT_EQ(f.clock.MonotonicMs(), 30000);
  // Woken by the key, not by polling.
  EXPECT_LE(f.clock.wait_calls(), 2);
  // The screen was presented before the wait.
  EXPECT_EQ(f.terminal.presented().RowText(1).substr(0, 11), "press a key");
}

TEST(DoorOutput, WaitLocalKeyWithoutKeyboardReturnsEnter) {
  DoorFixture f(TerminalMode::kDetached);
  EXPECT_EQ(f.door->WaitLocalKey(), keys::kEnter);
  EXPECT_EQ(f.clock.MonotonicMs(), 0);
}

}  // namespace
}  // namespace kw
