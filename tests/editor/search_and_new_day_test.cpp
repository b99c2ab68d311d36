// SearchPlayer over names with and without colour codes, and the new-day
// reset's advisory boxes in their order and the record screen after them.
#include <gtest/gtest.h>

#include "editor/edit_loop.h"
#include "editor/new_day.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "editor/search.h"
#include "tests/editor/editor_fixture.h"

namespace kw::editor {
namespace {

TEST(NameMatches, ColourCodesCountInTheLordNameOnly) {
  const VisitorRecord coded_real = Player("J`4a`2ne D`%oe", "Lady");
  const VisitorRecord coded_lord = Player("Robert", "Bo`2b the Brave");
  const struct {
    const VisitorRecord& record;
    const char* sought;
    bool matches;
  } cases[] = {
      {coded_real, "JANE", true},         {coded_real, "NE DO", true},
      {coded_real, "LADY", true},         {coded_real, "`4A", false},
      {coded_lord, "BOB", false},         {coded_lord, "BO`2B", true},
      {coded_lord, "THE BRAVE", true},    {coded_lord, "ROB", true},
      {coded_lord, "", false},            {coded_lord, "NOBODY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameMatches(c.record, c.sought), c.matches) << c.sought;
}

class Search : public EditorTest {
 protected:
  void SetUp() override {
    WriteDatabase({Player("Jim Smith", "Jimbo"), Player("J`4a`2ne", "Lady"),
                   Player("Jane Doe", "Bo`2b"), Player("Other", "Jane's Friend")});
    run.CurrentIndex = 3;
    LoadCurrent(run);
  }
};

TEST_F(Search, AnswersWalkTheMatchesFromRecordZero) {
  const struct {
    const char* name;
    const char* keys;
    int64_t shown;  // CurrentIndex afterwards
    std::vector<std::string> questions;
  } cases[] = {
      {"the first match taken", "jane\ry", 1, {"Are you looking for:", "Lady known as Jane?"}},
      {"the first declined, the second taken", "JANE\rny", 2,
       {"Lady known as Jane?", "Bo`2b known as Jane Doe?"}},
      {"a LORD name found with its code typed", "o`2b\ry", 2, {"Bo`2b known as Jane Doe?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboard.at_keys.clear();
    terminal.AddKeys(c.keys);
    SearchPlayer(run);
    EXPECT_EQ(run.CurrentIndex, c.shown);
    EXPECT_EQ(run.record.RealName, Database()[c.shown].RealName);
    EXPECT_TRUE(DialogShown(" Player Search "));
    EXPECT_TRUE(DialogShown(" Enter full or partial name: "));
    for (const std::string& question : c.questions) EXPECT_TRUE(DialogShown(question)) << question;
    EXPECT_EQ(Row(screen, 2), "     KELWPLAY.DAT Record Number:  " + std::to_string(c.shown + 1) +
                                  " of 4");
  }
}

TEST_F(Search, NoMatchShowsTheErrorAndKeepsTheRecordShown) {
  for (const char* keys : {"bob\r", "\r", "Nobody\r", "jane\rnnn"}) {
    SCOPED_TRACE(keys);
    keyboard.at_keys.clear();
    terminal.AddKeys(keys);
    terminal.AddKey('\r');  // dismisses the error box
    screen.PutText("untouched");
    SearchPlayer(run);
    EXPECT_EQ(terminal.keys_left(), 0u);
    ASSERT_FALSE(keyboard.at_keys.empty());
    const LocalScreen& error = keyboard.at_keys.back();
    EXPECT_TRUE(Shows(error, " Search Error! "));
    const std::string typed(keys, std::string_view(keys).find('\r'));
    EXPECT_TRUE(Shows(error, "No match found for " + typed + "!"));
    EXPECT_EQ(run.CurrentIndex, 3);
    EXPECT_TRUE(Shows(screen, "untouched"));
  }
}

TEST_F(Search, WithoutADatabaseNothingIsAsked) {
  std::remove(run.database.c_str());
  SearchPlayer(run);
  EXPECT_TRUE(keyboard.at_keys.empty());
}

class NewDay : public EditorTest {
 protected:
  std::vector<std::string> Advisories() const {
    std::vector<std::string> texts;
    for (const LocalScreen& shown : keyboard.at_keys) {
      EXPECT_TRUE(Shows(shown, "Advisory:"));
      for (int row = 1; row <= 25; ++row) {
        const std::string text = Row(shown, row);
        const size_t at = text.find(" Reset");
        if (at != std::string::npos) texts.push_back(text.substr(at, text.find('.', at) - at + 1));
      }
    }
    return texts;
  }
};

TEST_F(NewDay, NothingToResetShowsNoBoxAndStillClearsTheFlags) {
  VisitorRecord& record = run.record;
  record = Player("Jane", "Lady", 160);
  record.VisitsToday = 0;
  record.HadDrink = 1;
  record.SearchedCloset = 2;
  record.HadDessert = 1;
  NewDayForPlayer(run);
  EXPECT_TRUE(keyboard.at_keys.empty());
  EXPECT_EQ(clock.slept_ms(), 3000);
  EXPECT_EQ(Row(screen, 24), "      Running \"Do New Day for Player\" process. 3-second delay.");
  VisitorRecord cleared = Player("Jane", "Lady", 160);
  cleared.VisitsToday = 0;
  EXPECT_EQ(EncodeVisitorRecord(record), EncodeVisitorRecord(cleared));
}

TEST_F(NewDay, EveryChangeIsAnnouncedInOrder) {
  VisitorRecord& record = run.record;
  record = Player("Jane", "Lady", 200);
  record.VisitsToday = 3;
  record.HitPointsGained = -5;
  record.MaxHitPointsGained = 5;
  record.StrengthGained = 1;
  record.DefenseGained = -1;
  record.CharmGained = 2;
  record.GoldCoins = -7;
  record.GemsFound = 1;
  record.WisdomPoints = 9;
  record.KidsAdopted = 1;
  record.SkillPoints = 2;
  record.SkillUsePoints = 3;
  record.ForestFightsGained = -3;
  record.ViewedWall = 1;
  terminal.AddKeys(std::string(14, '\r'));
  NewDayForPlayer(run);
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_EQ(Advisories(), (std::vector<std::string>{
                              " Resetting LORD Player # field to 160.",
                              " Resetting the Visits field to 0.",
                              " Reset negative Hit Points field to 0.",
                              " Resetting the Max Hit-Points field to 0.",
                              " Resetting the Strength Points field to 0.",
                              " Reset negative Defense Points field to 0.",
                              " Resetting the Charm Points field to 0.",
                              " Reset negative Gold field to 0.",
                              " Resetting the Gems field to 0.",
                              " Resetting the Wisdom Points field to 0.",
                              " Resetting the Adoptions field to 0.",
                              " Resetting the Skill Points field to 0.",
                              " Resetting the Skill Use Points field to 0.",
                              " Reset negative Forest Fights field to 0.",
                          }));
  VisitorRecord cleared = Player("Jane", "Lady", 160);
  cleared.VisitsToday = 0;
  EXPECT_EQ(EncodeVisitorRecord(record), EncodeVisitorRecord(cleared));
}

TEST_F(NewDay, PlayerNumberAboveTheGameIsCutTo160Only) {
  for (const auto& [number, boxes, kept] :
       std::vector<std::tuple<int, size_t, int>>{{200, 1, 160}, {161, 1, 160}, {160, 0, 160},
                                                 {0, 0, 0}}) {
    SCOPED_TRACE(number);
    keyboard.at_keys.clear();
    run.record = Player("Jane", "Lady", static_cast<uint8_t>(number));
    run.record.VisitsToday = 0;
    terminal.AddKey('\r');
    NewDayForPlayer(run);
    EXPECT_EQ(keyboard.at_keys.size(), boxes);
    EXPECT_EQ(run.record.PlayerNumber, kept);
    while (terminal.keys_left() > 0) terminal.PollKey(clock.MonotonicMs());
  }
}

// After the last box the record screen is drawn again whole, as a fresh
// look at the saved record shows it: nothing of a box or the notice is left.
TEST_F(NewDay, TheRecordScreenIsDrawnAgainWholeAfterTheLastBox) {
  VisitorRecord jane = Player("Jane", "Lady");
  jane.VisitsToday = 3;
  jane.GoldCoins = 500;
  jane.HadDrink = 1;
  WriteDatabase({jane});
  LoadCurrent(run);
  terminal.AddKeys("*\r\rq");
  EditLoop(run);
  ASSERT_EQ(terminal.keys_left(), 0u);
  ASSERT_EQ(keyboard.at_keys.size(), 4u);  // the record, two boxes, the record again
  const LocalScreen& after = keyboard.at_keys.back();

  LocalScreen fresh_screen;
  EditorRun fresh(fresh_screen, &keyboard, clock);
  fresh.database = run.database;
  fresh.database_name = run.database_name;
  fresh.console.SetBacktickCodesOn(true);
  LoadCurrent(fresh);
  DrawRecordScreen(fresh);
  EXPECT_EQ(fresh.record.VisitsToday, 0);
  EXPECT_EQ(after.Picture(), fresh_screen.Picture());
  // Colours as they show: a blank's foreground is not seen.
  auto shown_colour = [](const Cell& cell) {
    return cell.character == ' ' ? cell.attribute & 0xF0 : cell.attribute;
  };
  for (int row = 1; row <= LocalScreen::kRows; ++row)
    for (int column = 1; column <= LocalScreen::kColumns; ++column)
      ASSERT_EQ(shown_colour(after.At(column, row)), shown_colour(fresh_screen.At(column, row)))
          << column << "," << row;
}

}  // namespace
}  // namespace kw::editor
