// REPORT's file viewer on the local screen: its pages, its pauses and the
// ways a file can be missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/text.h"
#include "program/entry.h"
#include "platform/files.h"
#include "sysop/file_viewer.h"
#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

std::string RowOf(const LocalScreen& screen, int row) {
  const std::string text = screen.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class FileViewerTest : public ::testing::Test {
 protected:
  ProgramUnderTest program{{}};
};

TEST_F(FileViewerTest, ShowsFortyFiveLinesAsTwentyTwoThenTwentyThenThree) {
  std::string text;
  for (int line = 1; line <= 45; ++line) {
    // Colour codes and tilde commands are removed before display.
    text += "`%line " + PadBefore(NumText(line), 2, '0') + "`0 end~W\r\n";
  }
  const std::string name = program.directory.Write("KELW-USE.TXT", text);
  program.terminal.AddKey('a');
  program.terminal.AddKey('b');

  FileViewer(SysopContextOf(program.run()), name);

  auto line_text = [](int line) { return " line " + PadBefore(NumText(line), 2, '0') + " end"; };
  ASSERT_EQ(program.screens_at_keys().size(), 2u);
  EXPECT_EQ(program.clock.slept_ms(), 8000);

  const LocalScreen& first = program.screens_at_keys()[0];
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(RowOf(first, row), line_text(row));
  EXPECT_EQ(RowOf(first, 23), "  Ready to display next screen of data ...");
  EXPECT_EQ(RowOf(first, 24), "     <PAUSE>");
  EXPECT_EQ(RowOf(first, 25), "");

  auto expect_header = [&](const LocalScreen& page) {
    EXPECT_EQ(RowOf(page, 1), "     Displaying contents of:");
    EXPECT_EQ(RowOf(page, 2), "     " + name);
    EXPECT_EQ(RowOf(page, 3), "");
  };
  const LocalScreen& second = program.screens_at_keys()[1];
  expect_header(second);
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(RowOf(second, row), line_text(row + 19));
  EXPECT_EQ(RowOf(second, 24), "  Ready to display next screen of data ...");
  EXPECT_EQ(RowOf(second, 25), "     <PAUSE>");

  // The last page: the header and three lines, no pause after it.
  const LocalScreen& last = program.screen();
  expect_header(last);
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(RowOf(last, row), line_text(row + 39));
  EXPECT_EQ(RowOf(last, 7), "");
  EXPECT_EQ(program.terminal.keys_left(), 0u);
}

TEST_F(FileViewerTest, ShortFileFillsOnePageAfterEightSecondsWithoutAPause) {
  const std::string name = program.directory.Write("short.txt", "only line\n");
  FileViewer(SysopContextOf(program.run()), name);
  EXPECT_EQ(program.clock.slept_ms(), 8000);
  EXPECT_EQ(RowOf(program.screen(), 1), " only line");
  EXPECT_TRUE(program.screens_at_keys().empty());
}

TEST_F(FileViewerTest, DirectoryOfThatNameEndsTheRunWithItsOwnReason) {
  const std::string name = program.directory.path() + "KELW-USE.TXT";
  ASSERT_EQ(::mkdir((program.directory.path() + "kelw-use.txt").c_str(), 0755), 0);
  try {
    FileViewer(SysopContextOf(program.run()), name);
    ADD_FAILURE() << "no error";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(error.operation(), "open");
    EXPECT_EQ(error.path(), program.directory.path() + "kelw-use.txt");
    EXPECT_EQ(error.reason(), std::strerror(EISDIR));
  }
}

TEST_F(FileViewerTest, MissingFileSaysSoAndReturnsAtOnce) {
  const std::string name = program.directory.path() + "NOPE.TXT";
  FileViewer(SysopContextOf(program.run()), name);
  EXPECT_EQ(RowOf(program.screen(), 1), "  Could not locate file " + name + " for display.");
  EXPECT_EQ(program.clock.slept_ms(), 0);
}

}  // namespace
}  // namespace kw
