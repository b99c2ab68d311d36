#include "visit/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"
#include "tests/host/recording_device.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

struct ConfigTest : ::testing::Test {
  HostFixture files;
  VirtualClock clock;
  RecordingConsole screen;
  ModuleConfig config;
  std::string igm_dir, lord_dir;

  void SetUp() override {
    igm_dir = files.Path("kelwick/");
    lord_dir = files.Path("lord/");
    ::mkdir(igm_dir.c_str(), 0755);
    ::mkdir(lord_dir.c_str(), 0755);
  }
  void WriteConfigFile(const std::string& igm_path, const std::string& lord_path,
                       const std::string& visits, const std::string& bbs = "Some Board") {
    files.WriteLines("kelwick/KELWICK4.DAT", {lord_path, igm_path, "Sam Sysop", "Sammy", bbs, visits});
  }
  ConfigRead Read() { return ReadConfig(config, igm_dir, lord_dir, screen.console, clock); }
  Lines FileLines() { return SplitLines(files.ReadFile("kelwick/KELWICK4.DAT")); }
};

TEST_F(ConfigTest, VisitCountRepairs) {
  struct Case {
    const char* line6;
    uint8_t visits;
    bool rewritten;
  } cases[] = {{"7", 5, true}, {"-2", 3, true}, {"0", 0, false}, {"5", 5, false},
               {"", 0, false}, {"3 visits", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line6);
    WriteConfigFile(igm_dir, lord_dir, c.line6);
    const std::string before = files.ReadFile("kelwick/KELWICK4.DAT");
    screen.device.lines.clear();
    ASSERT_EQ(Read(), ConfigRead::kRead);
    EXPECT_EQ(config.MaxVisitsPerDay, c.visits);
    if (c.rewritten) {
      EXPECT_EQ(FileLines(), (Lines{lord_dir, igm_dir, "Sam Sysop", "Sammy", "Some Board",
                                    std::to_string(c.visits)}));
      EXPECT_EQ(screen.device.Transcript(), Lines{"<more>"});
    } else {
      EXPECT_EQ(files.ReadFile("kelwick/KELWICK4.DAT"), before);
      EXPECT_TRUE(screen.device.Transcript().empty());
    }
  }
}

TEST_F(ConfigTest, BothPathsWrongGiveTwoNoticesOneRewriteOneMore) {
  std::string stored_igm = igm_dir.substr(0, igm_dir.size() - 1);  // no trailing separator
  WriteConfigFile(stored_igm, "C:\\LORD\\", "3");
  ASSERT_EQ(Read(), ConfigRead::kRead);
  EXPECT_EQ(screen.device.Transcript(),
            (Lines{"", "  `@ERROR:  `!Invalid IGM Directory Path detected in `0KELWICK4.DAT.",
                   "  `!IGM Path reset to:  `$" + igm_dir,
                   "  `!IGM Config File rewritten to use corrected IGM Path.", "", "",
                   "  `@ERROR:  `!Invalid LORD Directory Path detected in `0KELWICK4.DAT.",
                   "  `!LORD Path reset to:  `$" + lord_dir,
                   "  `!IGM Config File rewritten to use corrected LORD Path.", "", "<more>"}));
  EXPECT_EQ(FileLines(), (Lines{lord_dir, igm_dir, "Sam Sysop", "Sammy", "Some Board", "3"}));
  EXPECT_EQ(config.IgmPath, igm_dir);
  EXPECT_EQ(config.LordPath, lord_dir);
}

TEST_F(ConfigTest, StoredPathsInOtherCaseAreNoError) {
  files.WriteLines("kelwick/KELWICK4.DAT",
                   {UpperAscii(lord_dir), UpperAscii(igm_dir), "", "", "", "2"});
  ASSERT_EQ(Read(), ConfigRead::kRead);
  EXPECT_TRUE(screen.device.Transcript().empty());
  EXPECT_EQ(config.IgmPath, UpperAscii(igm_dir));
}

TEST_F(ConfigTest, PathsLongerThanTheDosFieldAreKeptWhole) {
  std::string deep = igm_dir;
  while (deep.size() <= 120) {
    deep += "a-rather-long-directory-name/";
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  }
  files.WriteLines("kelwick/" + deep.substr(igm_dir.size()) + "KELWICK4.DAT",
                   {lord_dir, deep, "", "", "", "2"});
  ASSERT_EQ(ReadConfig(config, deep, lord_dir, screen.console, clock), ConfigRead::kRead);
  EXPECT_TRUE(screen.device.Transcript().empty());
  EXPECT_EQ(config.IgmPath, deep);
}

TEST_F(ConfigTest, HomeBoardName) {
  struct Case {
    const char* name;
    bool home;
  } cases[] = {{"Castle Dunmere", true}, {"CASTLE DUNMERE", true}, {"castle dunMERE", true},
               {"Castle Dunmere BBS", false}, {"Castle  Dunmere", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfigFile(igm_dir, lord_dir, "3", c.name);
    ASSERT_EQ(Read(), ConfigRead::kRead);
    EXPECT_EQ(config.HomeBoardMode, c.home);
  }
}

TEST_F(ConfigTest, LongLinesAreCutAndShortFilesReadEmpty) {
  files.WriteLines("kelwick/KELWICK4.DAT", {lord_dir, igm_dir, std::string(80, 's'), std::string(30, 'l')});
  ASSERT_EQ(Read(), ConfigRead::kRead);
  EXPECT_EQ(config.SysopName, std::string(50, 's'));
  EXPECT_EQ(config.SysopLordName, std::string(20, 'l'));
  EXPECT_EQ(config.BbsName, "");
  EXPECT_EQ(config.MaxVisitsPerDay, 0);
}

TEST_F(ConfigTest, MissingFileTellsThePlayerAndReturns) {
  ASSERT_EQ(Read(), ConfigRead::kMissing);
  EXPECT_EQ(screen.device.Transcript(),
            (Lines{"", "  `0Kelwick's House:  `!Read_Config Error: ", "",
                   "  `%The IGM was unable to find the `0KELWICK4.DAT `%IGM config file!", "",
                   "    `!Searched for:  `$" + igm_dir + "KELWICK4.DAT", "",
                   "    `%Please notify your sysop that the IGM needs to be re-installed.", "",
                   "  `$Returning you to `@LORD's `$Other Places Menu now.", "", "<pause 2000>"}));
}

TEST_F(ConfigTest, WriteCapsVisitsAndKeepsTheFileMode) {
  WriteConfigFile(igm_dir, lord_dir, "1");
  ::chmod(files.Path("kelwick/KELWICK4.DAT").c_str(), 0640);
  config = {lord_dir, igm_dir, "Sam", "S", "Board", 9};
  WriteConfig(config, igm_dir, clock);
  EXPECT_EQ(config.MaxVisitsPerDay, 5);
  EXPECT_EQ(FileLines().back(), "5");
  struct stat info{};
  ::stat(files.Path("kelwick/KELWICK4.DAT").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_FALSE(files.Exists("kelwick/KELWICK4.DAX"));
}

}  // namespace
}  // namespace kw
