#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/harness/run_in_process.h"
#include "visitors/visitor_record.h"

namespace kw {
namespace {

bool ScreenHolds(const LocalScreen& screen, const std::string& text) {
  return screen.Picture().find(text) != std::string::npos;
}

// The command word in lower case, through the program's own dispatch: the
// report file is written, shown page by page on the local screen, and the run
// ends with exit code 0.
TEST(ReportWord, WritesAndShowsTheReportFile) {
  ProgramUnderTest program({"report"});
  std::string database;
  for (int i = 0; i < 25; ++i) {
    VisitorRecord record;
    record.RealName = "User " + std::to_string(i);
    record.LordName = "`2Player " + std::to_string(i);
    record.VisitsToday = 1;
    database += EncodeVisitorRecord(record);
  }
  program.directory.Write("KELWPLAY.DAT", database);
  program.terminal.AddKeys("abc");

  EXPECT_EQ(program.Start(), 0);
  // 67 lines: pages of 22, 20, 20 and 5 lines.
  ASSERT_EQ(program.screens_at_keys().size(), 3u);
  EXPECT_TRUE(ScreenHolds(program.screens_at_keys()[0], " Player 0   "));
  EXPECT_TRUE(ScreenHolds(program.screen(), "     3-seconds delay before KHOUSE4 REPORT process terminates."));
  auto report = ReadWholeFile(program.directory.path() + "KELW-USE.TXT");
  ASSERT_TRUE(report);
  EXPECT_EQ(SplitLines(*report).size(), 67u);
  EXPECT_FALSE(FileThere(program.directory.path() + "*.TXX"));
}

}  // namespace
}  // namespace kw
