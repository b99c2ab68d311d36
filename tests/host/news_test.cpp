#include "visit/news.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"
#include "tests/host/recording_device.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

HostPlayerRecord Player(int8_t sex) {
  HostPlayerRecord player;
  player.Name = "`%Jane";
  player.Sex = sex;
  return player;
}

constexpr int8_t kMale = 0;

TEST(NewsEntries, FoundAHorse) {
  EXPECT_EQ(FoundEntry(Player(kFemale), "`$Black Mare"),
            (Lines{"  `%", "  `@`%Jane `!found a `$Black Mare `!in a meadow today`%! ",
                   "    `0Her `!visit to `@Kelwick's House `!was quite rewarding.", kShortRule}));
  EXPECT_EQ(FoundEntry(Player(kMale), "x")[2],
            "    `0His `!visit to `@Kelwick's House `!was quite rewarding.");
}

TEST(NewsEntries, ChildrenByPlaceAndCount) {
  struct Case {
    const char* place;
    int count;
    const char* what;
    Lines event_lines;
  } cases[] = {
      {"Closet", 1, "`$Son",
       {"  `@`%Jane `!was granted `01 new `$Child `!by the `0Fairies `!today! ",
        "    `%The warrior returned from `0Kelwick's House `%with `01 `%new `!`$Son. "}},
      {"closet", 2, "`$Daughters",
       {"  `@`%Jane `!was granted `02 new `$Children `!by the `0Fairies `!today! ",
        "    `%The warrior returned from `0Kelwick's House `%with `02 `%new `!`$Daughters. "}},
      {"Porch", 1, "`$son",
       {"  `@`%Jane `!found `#ONE `!lost `$Orphan Child `!today`%! ",
        "    `%The warrior's adventure on `0Kelwick's House's `%porch was very rewarding.",
        "    `%This happy warrior now has `$1 `%new `!`$son. "}},
      {"PORCH", 2, "`$daughters",
       {"  `@`%Jane `!found `02 `!lost `$Orphan Children `!today`%! ",
        "    `%The warrior's adventure on `0Kelwick's House's `%porch was very rewarding.",
        "    `%This happy warrior now has `$2 `%new `!`$daughters. "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " " + std::to_string(c.count));
    Lines expected = {"  `%"};
    expected.insert(expected.end(), c.event_lines.begin(), c.event_lines.end());
    expected.push_back(kShortRule);
    EXPECT_EQ(ChildrenEntry(Player(kFemale), c.what, c.place, c.count), expected);
  }
}

TEST(NewsEntries, EventsForBothSexes) {
  struct Case {
    NewsKind kind;
    int8_t sex;
    Lines event_lines;
  } cases[] = {
      {NewsKind::kRudeToMother, kMale,
       {"  `@`%Jane `!insulted `0Kelwick's mother `!with `@RUDE `!behavior!",
        "  `%He `#was severely beaten by her over at `@Kelwick's House `!today."}},
      {NewsKind::kRudeToMother, kFemale,
       {"  `@`%Jane `!insulted `0Kelwick's mother `!with `@RUDE `!behavior!",
        "  `%She `#was severely beaten by her over at `@Kelwick's House `!today."}},
      {NewsKind::kWhiteStallion, kMale,
       {"  `@`%Jane `!was granted a `$White Stallion `!by the `0Fairies",
        "  `!over at `@Kelwick's House `!today."}},
      {NewsKind::kHorseTaken, kMale,
       {"  `@`%Jane `!made the `$Fairies `!angry, and they confiscated ",
        "  `%his `$horse `!over at `@Kelwick's House `!today."}},
      {NewsKind::kHorseTaken, kFemale,
       {"  `@`%Jane `!made the `$Fairies `!angry, and they confiscated ",
        "  `%her `$horse `!over at `@Kelwick's House `!today."}},
      {NewsKind::kGenderChanged, kFemale,
       {"  `@`%Jane `!was magically changed into a `0woman `!by the ",
        "  `$Fairies `!over at `@Kelwick's House `!today."}},
      {NewsKind::kGenderChanged, kMale,
       {"  `@`%Jane `!was magically changed into a `0man `!by the ",
        "  `$Fairies `!over at `@Kelwick's House `!today."}},
      {static_cast<NewsKind>(9), kMale, {}},  // a kind from nowhere: the bare entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " sex " + std::to_string(c.sex));
    Lines expected = {"  `%"};
    expected.insert(expected.end(), c.event_lines.begin(), c.event_lines.end());
    expected.push_back(kLongRule);
    EXPECT_EQ(EventEntry(Player(c.sex), c.kind), expected);
  }
}

struct NewsFileTest : ::testing::Test {
  HostFixture files;
  VirtualClock clock;
  RecordingConsole screen;
  HostPlayerRecord player = Player(kFemale);
  NewsDesk Desk() { return NewsDesk{files.dir(), player, screen.console, clock}; }
};

TEST_F(NewsFileTest, AppendsToTheDaysFileUnderItsLock) {
  files.WriteFile("lognow.txt", "earlier news\r\n");
  NewsEvent(Desk(), NewsKind::kWhiteStallion);
  EXPECT_EQ(files.ReadFile("lognow.txt"),
            "earlier news\r\n  `%\r\n  `@`%Jane `!was granted a `$White Stallion `!by the `0Fairies\r\n"
            "  `!over at `@Kelwick's House `!today.\r\n" +
                std::string(kLongRule) + "\r\n");
  EXPECT_TRUE(screen.device.Transcript().empty());
  EXPECT_FALSE(files.Exists("lognow.txX"));
}

TEST_F(NewsFileTest, MissingFileIsCreatedWithHeaderAndNotice) {
  NewsFound(Desk(), "`$Pony");
  std::vector<std::string> lines = SplitLines(files.ReadFile("LOGNOW.TXT"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "`2  The Daily Happenings....");
  EXPECT_EQ(lines[1].size(), 75u);
  EXPECT_EQ(lines[2], "  `%");
  EXPECT_EQ(screen.device.Transcript(),
            (Lines{"", "  `$Kelwick's House `#Notice:  `!Finished creating `0LOGNOW.TXT `@LORD `!data file.",
                   "  `%The IGM could not locate it, so a blank `@LORD News `%file was created.", "",
                   "    `0File used:  `%" + files.Path("LOGNOW.TXT") + ".", "<pause 2500>"}));
}

TEST_F(NewsFileTest, NewsFileThatIsADirectoryIsAClearError) {
  ::mkdir(files.Path("LOGNOW.TXT").c_str(), 0755);
  try {
    NewsEvent(Desk(), NewsKind::kRudeToMother);
    FAIL() << "no error";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(error.path(), files.Path("LOGNOW.TXT"));
  }
  EXPECT_FALSE(files.Exists("LOGNOW.TXX"));
}

}  // namespace
}  // namespace kw
