// EditField over every kind of field and key, the player number key, and a
// save that finds its record taken by another player.
#include <gtest/gtest.h>

#include <utility>

#include "editor/field_prompts.h"
#include "editor/fields.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "tests/editor/editor_fixture.h"

namespace kw::editor {
namespace {

class FieldPrompts : public EditorTest {
 protected:
  void SetUp() override {
    VisitorRecord jane = Player("Jane", "Lady Jane", 7);
    jane.HitPointsGained = -1234;
    jane.GoldCoins = 500;
    jane.HadDrink = 1;
    jane.ReadBook = 2;
    WriteDatabase({Player("First", "One"), jane});
    run.CurrentIndex = 1;
    LoadCurrent(run);
    DrawRecordScreen(run);
  }
};

TEST_F(FieldPrompts, EveryKindOfFieldOverItsKeys) {
  const struct {
    const char* name;
    char key;
    const char* keys;
    const char* prompt;  // shown in the dialog ("" for a flag)
    std::string value;   // FieldText afterwards
  } cases[] = {
      {"a name typed over the preset", '1', "Janet Doe\r", "Enter REAL name for player",
       "`!Janet Doe"},
      {"a name cancelled", '1', "Bob\x1b", " Player Real Name Change ", "`!Jane"},
      {"a LORD name cut to its 20 characters", '2', "An Extremely Long Name Here\r",
       " Player Lord Name Change ", "`$An Extremely Long Na"},
      {"a count within bounds", '4', "5\r", "Enter Visits Today (0-5)?", "`$5"},
      {"a count above its bound takes the bound", '4', "9\r\r", " Visits Today Change", "`$5"},
      {"a negative total: Cancel keeps it", '5', "\x1b", "Enter Hit-Points (0-8000)?",
       "`$-1,234"},
      {"a total to 0 shows None", '5', "0\r", " Hit-Points Change", "`#None"},
      {"a 32-bit total at its bound", '0', "1000000000\r", "Enter Gold Coins (0-1 Billion)?",
       "`$1,000,000,000"},
      {"a 32-bit total above it", 'B', "1000000001\r\r", " Wisdom Points Change ",
       "`$1,000,000,000"},
      {"kids", 'C', "10\r", "Enter Kids Found (0-10)?", "`$10"},
      {"forest fights", 'F', "8000\r", "Enter # of Forest Fights (0-8000)?", "`$8,000"},
      {"a flag at 1 turns to 0", 'G', "", "", "`@Nope!"},
      {"a flag at 0 turns to 1", 'H', "", "", "`!Yes! "},
      {"a flag at 2 stays 2", 'I', "", "", "`!Yes! "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    keyboard.at_keys.clear();
    // Another node counts a visit meanwhile: the save writes the editor's
    // copy over it, so a write shows even when the value did not change.
    std::vector<VisitorRecord> file = Database();
    file[1].VisitsToday = 3;
    WriteDatabase(file);
    terminal.AddKeys(c.keys);
    EditField(run, c.key);
    EXPECT_EQ(terminal.keys_left(), 0u);
    if (*c.prompt) {
      EXPECT_TRUE(DialogShown(c.prompt));
    } else {
      EXPECT_TRUE(keyboard.at_keys.empty());
    }
    EXPECT_EQ(FieldText(run.record, c.key), c.value);
    EXPECT_EQ(EncodeVisitorRecord(Database()[1]), EncodeVisitorRecord(run.record));
    EXPECT_EQ(Database()[0].RealName, "First");
    // The value is rewritten in place, the old one blanked whole.
    const EditorField& field = *FieldOfKey(c.key);
    LocalScreen expected = screen;
    DrawRecordScreen(run);
    EXPECT_EQ(Row(expected, field.row), Row(screen, field.row));
  }
}

// One above the bound, for each field whose bound is 8000 or 10: what is
// saved is the bound.
TEST_F(FieldPrompts, EachBoundedFieldAboveItsBoundTakesTheBound) {
  for (char key : {'5', '6', '7', '8', '9', 'A', 'F', 'C', 'D', 'E'}) {
    SCOPED_TRACE(key);
    const bool points = key != 'C' && key != 'D' && key != 'E';
    terminal.AddKeys(points ? "8001\r\r" : "11\r\r");
    EditField(run, key);
    EXPECT_EQ(terminal.keys_left(), 0u);
    EXPECT_EQ(FieldText(Database()[1], key), points ? "`$8,000" : "`$10");
  }
}

// The question of every field with a prompt, its range read from the field's
// bounds: the texts as the sysop has always seen them.
TEST(FieldPromptTexts, EveryFieldsQuestionWithItsRange) {
  const std::pair<char, const char*> cases[] = {
      {'1', "Enter REAL name for player"},
      {'2', "Enter LORD Name for player"},
      {'3', "Enter player's LORD Player # (0-160)?"},
      {'4', "Enter Visits Today (0-5)?"},
      {'5', "Enter Hit-Points (0-8000)?"},
      {'6', "Enter Max Hit-Points (0-8000)?"},
      {'7', "Enter Strength Points (0-8000)?"},
      {'8', "Enter Defense Points (0-8000)?"},
      {'9', "Enter Charm Points (0-8000)?"},
      {'0', "Enter Gold Coins (0-1 Billion)?"},
      {'A', "Enter Gems Found (0-8000)?"},
      {'B', "Enter Wisdom Points (0-1 Billion)?"},
      {'C', "Enter Kids Found (0-10)?"},
      {'D', "Enter Skill Points (0-10)?"},
      {'E', "Enter Skill Use Points (0-10)?"},
      {'F', "Enter # of Forest Fights (0-8000)?"},
      {'G', ""},
  };
  for (const auto& [key, prompt] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(FieldPrompt(*FieldOfKey(key)), prompt);
  }
}

TEST_F(FieldPrompts, ScreenAfterOneChange) {
  terminal.AddKeys("77\r");
  EditField(run, '5');
  EXPECT_EQ(Row(screen, 6), "  (4) Visits Today    : 1         (5) Hit-Points      : 77");
  EXPECT_EQ(Row(screen, 5), "  (2) LORD Name       : Lady Jane              (3) Player #: 7");
  EXPECT_EQ(Row(screen, 7), "  (6) Max Hit-Points  : None      (7) Strength Points : None");
  EXPECT_EQ(screen.At(57, 6).attribute, 0x0E);
  EXPECT_EQ(Database()[1].HitPointsGained, 77);
}

TEST_F(FieldPrompts, PlayerNumberIsDisplayOnlyWithoutDebug) {
  EditField(run, 'G');  // something else changed first, to see the redraw
  screen.PutText("stray");
  PlayerNumberKey(run);
  EXPECT_EQ(clock.slept_ms(), 3000);
  EXPECT_TRUE(keyboard.at_keys.empty());
  EXPECT_EQ(Row(screen, 23), "        Input key to change, or Q to quit and save.");
  EXPECT_EQ(screen.Picture().find("stray"), std::string::npos);
  EXPECT_EQ(Database()[1].PlayerNumber, 7);
}

TEST_F(FieldPrompts, PlayerNumberWithDebugTakesZeroTo160) {
  run.DebugMode = true;
  terminal.AddKeys("200\r\r");
  PlayerNumberKey(run);
  EXPECT_EQ(clock.slept_ms(), 6000);
  ASSERT_FALSE(keyboard.at_keys.empty());
  const LocalScreen& prompt = keyboard.at_keys.front();
  EXPECT_TRUE(Shows(prompt, "Enter player's LORD Player # (0-160)?"));
  EXPECT_TRUE(Shows(prompt, "  Usage of /DEBUG parameter was detected, so user is"));
  EXPECT_TRUE(Shows(prompt, "  CAUTION because it is a VERY important database field."));
  EXPECT_TRUE(Shows(prompt, "  The LORD Player Number field is display-only.  I don't see"));
  EXPECT_EQ(Database()[1].PlayerNumber, 160);
  EXPECT_EQ(Row(screen, 5), "  (2) LORD Name       : Lady Jane              (3) Player #: 160");
}

TEST_F(FieldPrompts, ASaveOverAnotherPlayerIsRefusedAndTheRecordReloaded) {
  // A new day on another node: the database starts again with another
  // player first.
  WriteDatabase({Player("Newcomer", "New"), Player("Second", "Two")});
  terminal.AddKey('\r');
  EditField(run, 'H');
  EXPECT_TRUE(DialogShown(" Record Changed! "));
  EXPECT_TRUE(DialogShown("Record 2 no longer holds Jane"));
  EXPECT_EQ(Database()[1].RealName, "Second");
  EXPECT_EQ(Database()[1].HadFood, 0);
  EXPECT_EQ(run.record.RealName, "Second");
  EXPECT_EQ(Row(screen, 4), "  (1) Real Name       : Second");

  // Emptied: nothing is written, and the reload ends the run with the
  // message of an empty database.
  WriteDatabase({});
  terminal.AddKey('\r');
  EXPECT_THROW(EditField(run, 'H'), DatabaseHoldsNoRecord);
  EXPECT_EQ(ReadBytes(run.database), "");
}

TEST_F(FieldPrompts, ASaveAfterTheFileShrankToExactlyTheRecordsIndexIsRefused) {
  // Jane was record 2; the file now ends right where her record began.
  WriteDatabase({Player("Newcomer", "New")});
  terminal.AddKey('\r');
  EditField(run, 'H');
  EXPECT_TRUE(DialogShown(" Record Changed! "));
  EXPECT_TRUE(DialogShown("Record 2 no longer holds Jane"));
  ASSERT_EQ(Database().size(), 1u);
  EXPECT_EQ(Database()[0].HadFood, 0);
  EXPECT_EQ(run.CurrentIndex, 0);
  EXPECT_EQ(Row(screen, 4), "  (1) Real Name       : Newcomer");
}

TEST_F(FieldPrompts, ARenamedRecordIsSavedAgainUnderItsNewName) {
  terminal.AddKeys("Janet\r");
  EditField(run, '1');
  EditField(run, 'H');
  EXPECT_EQ(Database()[1].RealName, "Janet");
  EXPECT_EQ(Database()[1].HadFood, 1);
}

}  // namespace
}  // namespace kw::editor
