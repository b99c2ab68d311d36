// The record screen: a golden picture with every kind of value, the value
// positions of the in-place update, and paging through the records.
#include <gtest/gtest.h>

#include "editor/edit_loop.h"
#include "editor/fields.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "tests/editor/editor_fixture.h"

namespace kw::editor {
namespace {

VisitorRecord EveryKindOfValue() {
  VisitorRecord record = Player("Jane Doe", "Lady Jane", 0);
  record.VisitsToday = 0;
  record.HitPointsGained = -1234;
  record.StrengthGained = 25;
  record.DefenseGained = -5;
  record.CharmGained = 8000;
  record.GoldCoins = -2000000;
  record.WisdomPoints = 1234567;
  record.KidsAdopted = 3;
  record.SkillUsePoints = 10;
  record.ForestFightsGained = -40;
  record.HadDrink = 1;
  record.ReadBook = 2;
  return record;
}

TEST_F(EditorTest, RecordScreenPicture) {
  WriteDatabase({Player("First", "One"), EveryKindOfValue(), Player("Third", "Three")});
  run.CurrentIndex = 1;
  LoadCurrent(run);
  DrawRecordScreen(run);
  std::string picture;
  for (int row = 1; row <= 25; ++row) picture += Row(screen, row) + "\n";
  EXPECT_EQ(picture,
            "     ** Kelwick's House Player Database Editor v1.10 **\n"
            "     KELWPLAY.DAT Record Number:  2 of 3\n"
            "\n"
            "  (1) Real Name       : Jane Doe\n"
            "  (2) LORD Name       : Lady Jane              (3) Player #: 0\n"
            "  (4) Visits Today    : None      (5) Hit-Points      : -1,234\n"
            "  (6) Max Hit-Points  : None      (7) Strength Points : 25\n"
            "  (8) Defense Points  : -5        (9) Charm Points    : 8,000\n"
            "  (0) Gold Coins      : -2,000,000     (A) Gems Found : None\n"
            "  (B) Wisdom Points   : 1,234,567      (C) Kids Adopted: 3\n"
            "  (D) Skill Points    : None      (E) Skill Use Points : 10\n"
            "  (F) Forest Fights   : -40       (G) Had Drink Yet?  : Yes!\n"
            "  (H) Had Food Yet?   : Nope!     (I) Read Book Yet?  : Yes!\n"
            "  (J) Searched Bed?   : Nope!     (K) Searched_Closet?: Nope!\n"
            "  (L) Searched Couch? : Nope!     (M) Viewed Wall?    : Nope!\n"
            "  (N) Visited Attic?  : Nope!     (O) Visited CoatRack?: Nope!\n"
            "  (P) Had Dessert Yet?: Nope!     (R) Was Killed Today?: N/A yet\n"
            "  (S) Used Fairy Rescue: N/A yet\n"
            "\n"
            "  (X) Search By Player's Name     (]) Advance One Record\n"
            "  ([) Back Up One Record          (*) New Day For Player\n"
            "\n"
            "        Input key to change, or Q to quit and save.\n"
            "\n"
            "\n");
  // The colours of the codes: the key white in light magenta brackets, a name light cyan, "None" light magenta, a number
  // yellow, the player number and "Nope!" light red.
  EXPECT_EQ(screen.RowAttributes(4).substr(2 * 2, 2 * 4), "0D0F0D0D");
  EXPECT_EQ(screen.At(7, 4).attribute, 0x0A);  // the label light green
  EXPECT_EQ(screen.At(25, 4).attribute, 0x0B);
  EXPECT_EQ(screen.At(62, 5).attribute, 0x0C);
  EXPECT_EQ(screen.At(25, 6).attribute, 0x0D);
  EXPECT_EQ(screen.At(57, 6).attribute, 0x0E);
  EXPECT_EQ(screen.At(25, 13).attribute, 0x0C);
  EXPECT_EQ(screen.At(57, 13).attribute, 0x0B);
}

TEST(EditorFields, ValuePositionsAndBlankWidths) {
  const struct {
    char key;
    int column, row, blank;
  } expected[] = {
      {'1', 25, 4, 50},  {'2', 25, 5, 20},  {'4', 25, 6, 5},   {'6', 25, 7, 5},
      {'8', 25, 8, 5},   {'D', 25, 11, 5},  {'5', 57, 6, 5},   {'7', 57, 7, 5},
      {'9', 57, 8, 5},   {'A', 57, 9, 5},   {'0', 25, 9, 14},  {'B', 25, 10, 14},
      {'C', 58, 10, 5},  {'E', 58, 11, 5},  {'F', 25, 12, 6},  {'G', 57, 12, 5},
      {'I', 57, 13, 5},  {'K', 57, 14, 5},  {'M', 57, 15, 5},  {'H', 25, 13, 5},
      {'J', 25, 14, 5},  {'L', 25, 15, 5},  {'N', 25, 16, 5},  {'P', 25, 17, 5},
      {'O', 58, 16, 5},
  };
  for (const auto& place : expected) {
    SCOPED_TRACE(place.key);
    const EditorField* field = FieldOfKey(place.key);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ValueColumn(*field), place.column);
    EXPECT_EQ(field->row, place.row);
    EXPECT_EQ(field->blank_width, place.blank);
  }
}

TEST(EditorFields, FieldTextOfEveryKind) {
  VisitorRecord record = Player("Jane", "Lady");
  record.PlayerNumber = 0;
  record.VisitsToday = 200;
  record.GemsFound = -32768;
  record.GoldCoins = 1000000000;
  record.HadFood = 1;
  record.HadDessert = 255;
  const struct {
    char key;
    const char* text;
  } cases[] = {
      {'1', "`!Jane"},   {'2', "`$Lady"},           {'3', "`@0"},      {'4', "`$200"},
      {'A', "`$-32,768"}, {'0', "`$1,000,000,000"}, {'B', "`#None"},   {'C', "`#None"},
      {'G', "`@Nope!"},  {'H', "`!Yes! "},          {'P', "`!Yes! "},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldText(record, c.key), c.text) << c.key;
}

TEST_F(EditorTest, PagingReachesTheLastOfThreeHundredAndWraps) {
  std::vector<VisitorRecord> records;
  for (int i = 0; i < 300; ++i) records.push_back(Player("Player " + std::to_string(i + 1), "P"));
  WriteDatabase(records);
  LoadCurrent(run);
  for (int i = 0; i < 299; ++i) NextRecord(run);
  EXPECT_EQ(run.CurrentIndex, 299);
  EXPECT_EQ(run.record.RealName, "Player 300");
  EXPECT_EQ(Row(screen, 2), "     KELWPLAY.DAT Record Number:  300 of 300");
  NextRecord(run);
  EXPECT_EQ(run.record.RealName, "Player 1");
  EXPECT_EQ(Row(screen, 2), "     KELWPLAY.DAT Record Number:  1 of 300");
  PreviousRecord(run);
  EXPECT_EQ(run.record.RealName, "Player 300");
  PreviousRecord(run);
  EXPECT_EQ(run.record.RealName, "Player 299");
}

TEST_F(EditorTest, OneRecordStaysInPlaceAndIsReadAgain) {
  WriteDatabase({Player("Only", "One")});
  LoadCurrent(run);
  // Another node's change shows once the editor pages.
  VisitorRecord changed = Player("Only", "One");
  changed.VisitsToday = 4;
  WriteDatabase({changed});
  NextRecord(run);
  EXPECT_EQ(run.CurrentIndex, 0);
  EXPECT_EQ(run.record.VisitsToday, 4);
  PreviousRecord(run);
  EXPECT_EQ(run.CurrentIndex, 0);
}

TEST_F(EditorTest, ADatabaseThatShrankShowsItsFirstRecord) {
  WriteDatabase({Player("A", "a"), Player("B", "b"), Player("C", "c")});
  run.CurrentIndex = 2;
  LoadCurrent(run);
  WriteDatabase({Player("New", "n")});  // a new day on another node
  LoadCurrent(run);
  EXPECT_EQ(run.CurrentIndex, 0);
  EXPECT_EQ(run.record.RealName, "New");
  WriteDatabase({});
  EXPECT_THROW(LoadCurrent(run), DatabaseHoldsNoRecord);
}

TEST_F(EditorTest, RecordAccessLeavesNoLockBehind) {
  WriteDatabase({Player("A", "a"), Player("B", "b")});
  LoadCurrent(run);
  EXPECT_EQ(CountRecords(run), 2);
  EXPECT_EQ(ReadSearchBatch(run, 1).bytes.size(), kVisitorRecordSize);
  EXPECT_TRUE(ReadSearchBatch(run, 2).bytes.empty());
  directory.Write(kVisitorDatabaseName, DatabaseBytes({Player("A", "a"), Player("B", "b")}) + "xy");
  EXPECT_EQ(ReadSearchBatch(run, 0).bytes.size(), 2 * kVisitorRecordSize);  // not the partial one
  EXPECT_EQ(WriteCurrent(run), SaveResult::kWritten);
  EXPECT_FALSE(FileThere(directory.path() + "KELWPLAY.DAX"));
}

}  // namespace
}  // namespace kw::editor
