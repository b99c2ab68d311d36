#include "gamefiles/usage_report.h"

#include <gtest/gtest.h>

#include "sysop/commands.h"
#include "platform/files.h"
#include "tests/visitors/visitor_fixture.h"

namespace kw {
namespace {

std::string Row(const std::string& picture, int row) {
  std::string line = picture.substr(static_cast<size_t>(row - 1) * 81, 80);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Records "P01".."Pnn" with totals that tell them apart.
std::vector<VisitorRecord> NumberedRecords(int count) {
  std::vector<VisitorRecord> records;
  for (int i = 1; i <= count; ++i) {
    VisitorRecord r = RecordOf("User " + std::to_string(i), (i < 10 ? "P0" : "P") + std::to_string(i),
                               static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    r.GemsFound = static_cast<int16_t>(i * 1000);
    r.GoldCoins = i * 100000;
    r.KidsAdopted = 1;
    r.WisdomPoints = -i * 1000;
    r.MaxHitPointsGained = static_cast<int16_t>(i * 10);
    r.StrengthGained = static_cast<int16_t>(-i);
    r.DefenseGained = static_cast<int16_t>(i * 1000);
    r.SkillPoints = 1;
    r.ForestFightsGained = static_cast<int16_t>(i * 2000);
    records.push_back(r);
  }
  return records;
}

TEST(UsageReportText, IsTheReportFileByteForByte) {
  VisitorRecord ann = RecordOf("Ann Smith", "`2Ann", 1, 3);
  ann.GemsFound = 1234;
  ann.GoldCoins = 1234567;
  ann.KidsAdopted = 2;
  ann.WisdomPoints = -1500;
  ann.MaxHitPointsGained = -12;
  ann.StrengthGained = 5;
  ann.CharmGained = 1000;
  ann.SkillPoints = 2;
  ann.ForestFightsGained = 3;
  VisitorRecord wide = RecordOf("Wide", "A very long name pad", 2, 255);
  wide.GoldCoins = -2000000000;
  wide.MaxHitPointsGained = 32000;
  wide.StrengthGained = -32768;
  wide.ForestFightsGained = -32000;
  CalendarTime now{2007, 9, 1, 6, 15, 4, 5};

  const std::string expected =
      "       Kelwick's House IGM:  Visitors Usage Report #1:  \r\n"
      "============================================================================= \r\n"
      "                                               Visits   Kids      Wisdom  \r\n"
      "LORD Name               Gems     Gold          Today    Adopted   Points  \r\n"
      "============================================================================= \r\n"
      "`2Ann                   1,234    1,234,567     3        2         -1,500     \r\n"
      "A very long name pad    0        -2,000,000,000255      0         0          \r\n"
      " \r\n"
      " \r\n"
      "       Kelwick's House IGM:  Visitors Usage Report #2:  \r\n"
      "========================================================================== \r\n"
      "                       Max     Str.     Defense  Charm    Skill    Forest  \r\n"
      "LORD Name              HPs.    Points   Points   Points   Points   Fights  \r\n"
      "========================================================================== \r\n"
      "`2Ann                  -12     5        0        1000     2        3     \r\n"
      "A very long name pad   32000   -32768   0        0        0        -32000\r\n"
      " \r\n"
      " \r\n"
      "   KELWICK.EXE:  Completed file update at  3:04:05 pm\r\n"
      "   on Saturday September 1, 2007.\r\n"
      " \r\n";
  EXPECT_EQ(UsageReportText({ann, wide}, now), expected);
}

TEST(UsageReportText, RecordLinesAre77And73CharactersAndAnEmptyDatabaseHasHeadersOnly) {
  CalendarTime now{2007, 9, 1, 6, 0, 0, 0};
  std::vector<std::string> lines = SplitLines(UsageReportText(NumberedRecords(16), now));
  ASSERT_EQ(lines.size(), 5u + 16 + 2 + 5 + 16 + 2 + 3);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(lines[5 + i].size(), 77u);
    EXPECT_EQ(lines[5 + 16 + 2 + 5 + i].size(), 73u);
  }
  std::vector<std::string> empty = SplitLines(UsageReportText({}, now));
  ASSERT_EQ(empty.size(), 5u + 2 + 5 + 2 + 3);
  EXPECT_EQ(empty[5], " ");
  EXPECT_EQ(empty[7], "       Kelwick's House IGM:  Visitors Usage Report #2:  ");
}

TEST(WriteUsageReportFile, RewritesTheFileFromTheDatabaseUnderItsLocks) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 9, 1, 23, 59, 59);
  world.WriteRecords(NumberedRecords(16));
  world.directory.Write("KELW-USE.TXT", "an older report");
  WriteUsageReportFile(world.console, world.clock, world.directory.path());
  EXPECT_EQ(world.Bytes(world.directory.path() + "KELW-USE.TXT"),
            UsageReportText(NumberedRecords(16), CalendarTime{2007, 9, 1, 6, 23, 59, 59}));
  EXPECT_EQ(world.device.pauses(), std::vector<int>{2500});
  EXPECT_FALSE(FileThere(world.directory.path() + "KELW-USE.TXX"));
  EXPECT_FALSE(FileThere(world.directory.path() + "KELWPLAY.DAX"));
}

// 16 records: two pages per report, report #2 numbering its pages on from
// report #1, a MORE prompt after each full page and between the reports.
TEST(ShowUsageReports, SixteenRecordsMakeTwoPagesPerReport) {
  VisitorWorld world;
  world.WriteDate(TodayOf(world.clock.Now()));
  world.WriteRecords(NumberedRecords(16));
  VisitorIdentity visitor{"User 1", "P01", 1};
  VisitorState state;
  state.record = world.Records()[0];
  state.record_number = 0;
  ShowUsageReports(world.console, world.clock, world.directory.path(), world.files, visitor, state);

  const std::vector<std::string>& pages = world.device.pictures_at_keys();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Row(pages[0], 1), "     Kelwick's House:  Visitors Usage Report #1, Page 1:");
  EXPECT_EQ(Row(pages[0], 2), std::string(77, '='));
  EXPECT_EQ(Row(pages[0], 4),
            "LORD Name               Found    Found         Today    Adopted   Points");
  EXPECT_EQ(Row(pages[0], 6), "P01                     1,000    100,000       1        1         -1,000");
  EXPECT_EQ(Row(pages[0], 20).substr(0, 3), "P15");
  EXPECT_EQ(Row(pages[0], 22), "  <MORE>");

  EXPECT_EQ(Row(pages[1], 1), "     Kelwick's House:  Visitors Usage Report #1, Page 2:");
  EXPECT_EQ(Row(pages[1], 6).substr(0, 3), "P16");
  EXPECT_EQ(Row(pages[1], 7), "");
  EXPECT_EQ(Row(pages[1], 8), "    Displaying 2nd Visitors Usage Report after PAUSE on new screen.");

  EXPECT_EQ(Row(pages[2], 1), "     Kelwick's House:  Visitors Usage Report #2, Page 3:");
  EXPECT_EQ(Row(pages[2], 2), std::string(74, '='));
  EXPECT_EQ(Row(pages[2], 6), "P01                    10      -1       1,000    0        1        2,000");
  EXPECT_EQ(Row(pages[2], 20).substr(0, 3), "P15");

  std::string last = world.device.screen().Picture();
  EXPECT_EQ(Row(last, 1), "     Kelwick's House:  Visitors Usage Report #2, Page 4:");
  EXPECT_EQ(Row(last, 6).substr(0, 3), "P16");
  EXPECT_EQ(Row(last, 7), "");
  EXPECT_EQ(world.device.pauses(), std::vector<int>{4000});
  EXPECT_FALSE(FileThere(world.directory.path() + "KELWPLAY.DAX"));
}

TEST(ShowUsageReports, FifteenRecordsShowASecondPageWithItsHeaderOnly) {
  VisitorWorld world;
  world.WriteRecords(NumberedRecords(15));
  VisitorIdentity visitor{"User 1", "P01", 1};
  VisitorState state{world.Records()[0], 0, true, {}};
  ShowUsageReports(world.console, world.clock, world.directory.path(), world.files, visitor, state);
  const std::vector<std::string>& pages = world.device.pictures_at_keys();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Row(pages[1], 1), "     Kelwick's House:  Visitors Usage Report #1, Page 2:");
  EXPECT_EQ(Row(pages[1], 6), "");
  EXPECT_EQ(Row(world.device.screen().Picture(), 1),
            "     Kelwick's House:  Visitors Usage Report #2, Page 4:");
}

TEST(ShowUsageReports, CurrentPlayersMissingNameIsReportedAndShownFromTheHostRecord) {
  VisitorWorld world;
  std::vector<VisitorRecord> records = {RecordOf("Ann Smith", " ", 3, 1),
                                        RecordOf("Bob Jones", " ", 4, 1),
                                        RecordOf("Carl Lee", "Carl", 5, 1)};
  world.WriteRecords(records);
  VisitorIdentity visitor{"Ann Smith", "`2A name longer than twenty", 3};
  VisitorState state{records[0], 0, true, {}};
  ShowUsageReports(world.console, world.clock, world.directory.path(), world.files, visitor, state);

  std::string first = world.device.pictures_at_keys().at(0);
  EXPECT_EQ(Row(first, 6), " ERROR: Current player's name is missing from KELWPLAY.DAT.");
  EXPECT_EQ(Row(first, 7).substr(0, 25), "A name longer than      0");
  EXPECT_EQ(Row(first, 8).substr(0, 25), "                        0");  // another's blank name
  EXPECT_EQ(Row(first, 9).substr(0, 4), "Carl");
  std::string second = world.device.screen().Picture();
  EXPECT_EQ(Row(second, 6), " ERROR:  The current player's name was missing from KELWPLAY.DAT.");
  EXPECT_EQ(Row(second, 7).substr(0, 18), "A name longer than");
  EXPECT_EQ(world.Records()[0].LordName, " ");  // the file is not changed
}

TEST(ShowUsageReports, SavesTheCurrentRecordFirst) {
  VisitorWorld world;
  world.WriteRecords(NumberedRecords(2));
  VisitorIdentity visitor{"User 2", "P02", 2};
  VisitorState state{world.Records()[1], 1, true, {}};
  state.record.GemsFound = 4321;
  ShowUsageReports(world.console, world.clock, world.directory.path(), world.files, visitor, state);
  EXPECT_EQ(world.Records()[1].GemsFound, 4321);
  EXPECT_EQ(Row(world.device.pictures_at_keys().at(0), 7).substr(24, 5), "4,321");
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(ShowHistoryNotes, Shows22LinesThen20APage) {
  VisitorWorld world;
  world.directory.Write("KELWHIST.TXT", NumberedLines(45));
  ShowHistoryNotes(world.console, world.clock, world.directory.path());

  const std::vector<std::string>& pages = world.device.pictures_at_keys();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Row(pages[0], 1), " line 1");
  EXPECT_EQ(Row(pages[0], 22), " line 22");
  EXPECT_EQ(Row(pages[0], 23), "  Ready to display next screen of data ...");
  EXPECT_EQ(Row(pages[1], 1),
            "   Displaying contents of the: " + world.directory.path() + "KELWHIST.TXT file:");
  EXPECT_EQ(Row(pages[1], 3), " line 23");
  EXPECT_EQ(Row(pages[1], 22), " line 42");
  std::string last = world.device.screen().Picture();
  EXPECT_EQ(Row(last, 3), " line 43");
  EXPECT_EQ(Row(last, 5), " line 45");
  EXPECT_EQ(Row(last, 6), "");
  EXPECT_EQ(world.device.pauses(), std::vector<int>{4000});
  EXPECT_FALSE(FileThere(world.directory.path() + "KELWHIST.TXX"));
}

TEST(ShowHistoryNotes, EmptyAndMissingFiles) {
  VisitorWorld empty;
  empty.directory.Write("kelwhist.txt", "");
  ShowHistoryNotes(empty.console, empty.clock, empty.directory.path());
  EXPECT_TRUE(empty.device.pictures_at_keys().empty());
  EXPECT_EQ(Row(empty.device.screen().Picture(), 1), "");
  EXPECT_EQ(Row(empty.device.screen().Picture(), 2), "");

  VisitorWorld missing;
  ShowHistoryNotes(missing.console, missing.clock, missing.directory.path());
  EXPECT_EQ(Row(missing.device.screen().Picture(), 1),
            "  Could not locate the History Notes file KELWHIST.TXT for display.");
  EXPECT_TRUE(missing.device.pauses().empty());
}

int ExitCodeOf(const std::function<CommandEnd()>& body) { return ExitCodeOf(body()); }

TEST(ReportCommand, WritesShowsAndCleansUp) {
  VisitorWorld world;
  const std::string& dir = world.directory.path();
  world.WriteRecords(NumberedRecords(3));
  world.LeaveLock("KELWHIST.TXX", 120);
  std::vector<std::string> viewed;
  int code = ExitCodeOf([&] {
    return WriteAndShowReport(world.console, world.clock, dir,
                              [&](const std::string& name) { viewed.push_back(name); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(viewed, std::vector<std::string>{dir + "KELW-USE.TXT"});
  EXPECT_EQ(SplitLines(world.Bytes(dir + "KELW-USE.TXT")).size(), 5u + 3 + 2 + 5 + 3 + 3u + 2);
  std::string text = world.device.Text();
  EXPECT_NE(text.find("     Creating the IGM Usage Reports file - KELW-USE.TXT."), std::string::npos);
  EXPECT_NE(text.find("  Deleted 1 temporary IGM data files.  3 seconds delay."), std::string::npos);
  EXPECT_FALSE(FileThere(dir + "KELWHIST.TXX"));
  EXPECT_EQ(world.device.pauses(), (std::vector<int>{2500, 3000, 3000}));
}

TEST(ReportCommand, MissingDatabaseIsReportedAndEndsTheProgram) {
  VisitorWorld world;
  const std::string& dir = world.directory.path();
  world.directory.Write("KELW-USE.TXT", "old");
  bool viewed = false;
  int code = ExitCodeOf(
      [&] { return WriteAndShowReport(world.console, world.clock, dir, [&](const std::string&) { viewed = true; }); });
  EXPECT_EQ(code, 2);  // it ended on an error
  EXPECT_FALSE(viewed);
  std::string text = world.device.Text();
  EXPECT_NE(text.find("     Rewriting the IGM Usage Reports file - KELW-USE.TXT."), std::string::npos);
  EXPECT_NE(text.find("  ERROR: Could not locate KELWPLAY.DAT IGM database file."), std::string::npos);
  EXPECT_NE(text.find("  File searched for:  " + dir + "KELWPLAY.DAT"), std::string::npos);
  EXPECT_EQ(world.Bytes(dir + "KELW-USE.TXT"), "old");
  EXPECT_EQ(world.device.pauses(), std::vector<int>{3000});
}

}  // namespace
}  // namespace kw
