// The shape of a place: the menu drawn from the same table the loop reads,
// the outcomes of the choices, and the front yard's menu as the caller sees
// it.
#include "house/room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house/front_yard.h"
#include "house/ground_floor.h"
#include "module/visit.h"
#include "tests/harness/harness.h"
#include "tests/host/recording_device.h"
#include "tests/house/house_rig.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

TEST(FrontYardRoom, DrawsItsMenuAndPromptFromTheTableItReads) {
  RecordingConsole screen;
  const Room& room = FrontYardRoom();
  DrawMenu(screen.console, room);
  EXPECT_EQ(screen.device.Transcript(),
            (Lines{"        `#(`$L`#)`!ook at the sign `0 ",
                   "        `#(`$G`#)`!o inside the house`0",
                   "        `#(`$V`#)`!iew your `0Stats`0",
                   "        `#(`$1`#) `%- `!View IGM History Notes`0 ",
                   "        `#(`$H,Q`#) `%- `!Head back to Town `0", "",
                   "       `0Front Yard:  `$What is your choice? `![`#L,G,V,H,Q,1]  "}));
  EXPECT_TRUE(KeysAgree(room.choices, room.prompt_keys));
}

TEST(FrontYardRoom, DescribesTheYardBetweenTwoFrames) {
  RecordingConsole screen;
  FrontYardRoom().describe(screen.console);
  const std::string frame =
      "     `%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-"
      "`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%";
  EXPECT_EQ(screen.device.Transcript(),
            (Lines{"", "", frame, "",
                   "     `0You follow the path to `@Kelwick's House `0for what seems to ",
                   "     `0be a long time, and right as you are about to give up `6...  ",
                   "     `0you finally see it in a forest meadow`%!", "",
                   "     `0You are now standing in the `%front yard.  `0There is a `%sign `0in",
                   "     `0the yard, but you can't read the writing from where you ",
                   "     `0are standing.  You begin to wonder if the house is for sale`%?", "",
                   "     `@Notice:  `!\"Only `%ONE `!exploration of the house is allowed ",
                   "     `!during a visit, as of `%04/06/2007.\" ", "", frame, ""}));
}

TEST(KeysAgree, EveryPromptKeyBelongsToExactlyOneChoice) {
  const MenuChoice choices[] = {{"A", "x", nullptr}, {"BC", "y", nullptr}, {"Q", "", nullptr}};
  EXPECT_TRUE(KeysAgree(choices, "ABCQ"));
  EXPECT_TRUE(KeysAgree(choices, "QCBA"));  // the prompt's order is its own
  EXPECT_FALSE(KeysAgree(choices, "ABC"));     // Q accepted by no prompt
  EXPECT_FALSE(KeysAgree(choices, "ABCQX"));   // X chooses nothing
  EXPECT_FALSE(KeysAgree(choices, "ABCQQ"));   // shown twice
  const MenuChoice lower[] = {{"a", "x", nullptr}};
  EXPECT_FALSE(KeysAgree(lower, "a"));  // the loop never reads a lower-case key
}

TEST(Filled, FillsTheTemplatesFieldsAndNeverAValue) {
  struct Row {
    const char* name;
    const char* text;
    const char* held;
    const char* filled;
  };
  const Row rows[] = {
      {"both fields", "your {held} for the {offered}!", "Coat", "your Coat for the Stick!"},
      {"a value holding a field name stays", "{held}/{offered}", "{offered}", "{offered}/Stick"},
      {"a brace that names no field stays", "a {b} {held", "Coat", "a {b} {held"},
      {"a field at the very end", "=={offered}", "Coat", "==Stick"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Field fields[] = {{"{held}", r.held}, {"{offered}", "Stick"}};
    EXPECT_EQ(Filled(r.text, fields), r.filled);
  }
}

// A question inside an event: its labels filled, a choice without a label
// left off, the lines an event writes under a choice, and no echo when the
// question asks for none.
TEST(AskQuestion, DrawsLikeARoomAndReturnsTheKeyForTheEvent) {
  constexpr MenuChoice kAnswers[] = {
      {"T", "rade for the {offered}", nullptr}, {"LQ", "eave it", nullptr}, {"X", "", nullptr}};
  static_assert(KeysAgree(kAnswers, "TLQX"));
  constexpr std::string_view kBlank[] = {""};
  Question question{.indent = "  ",
                    .choices = kAnswers,
                    .before_prompt = kBlank,
                    .prompt = "Ask [",
                    .prompt_keys = "TLQX",
                    .prompt_end = "] ",
                    .key_separator = "."};
  const Field fields[] = {{"{offered}", "Stick"}};
  for (const Question::Echo echo : {Question::Echo::kShown, Question::Echo::kNone}) {
    SCOPED_TRACE(echo == Question::Echo::kShown ? "echoed" : "not echoed");
    question.echo = echo;
    RecordingConsole screen;
    screen.device.keys.push_back(Key::Character('q'));
    EXPECT_EQ(AskQuestion(screen.console, question, fields,
                          [&screen](const MenuChoice& choice) {
                            if (choice.keys == "X") screen.console.WriteColorLine("  (under X)");
                          }),
              'Q');
    Lines expected = {"  `#(`$T`#)rade for the Stick", "  `#(`$L.Q`#)eave it", "  (under X)", ""};
    if (echo == Question::Echo::kShown) {
      expected.push_back("Ask [T,L,Q,X]   `$Q");
      expected.push_back("<pause 1500>");
    } else {
      expected.push_back("Ask [T,L,Q,X] ");
    }
    EXPECT_EQ(screen.device.Transcript(), expected);
  }
}

// A small place: its choices record what ran, so the loop's handling of each
// outcome shows in the transcript. It runs on the house's in-memory rig.
using TestPlace = HouseRig;

void Describe(Console& console) { console.WriteColorLine("<place>"); }
Outcome Note(VisitContext& visit, const char* what, Outcome outcome) {
  visit.console.WriteColorLine(what);
  return outcome;
}
constexpr MenuChoice kTestChoices[] = {
    {"S", "tay", [](VisitContext& v) { return Note(v, "stay", Outcome::Stay()); }},
    {"U", "ntouched", [](VisitContext& v) { return Note(v, "untouched", Outcome::Untouched()); }},
    {"F", "oyer", [](VisitContext& v) { return Note(v, "enter", Outcome::Enter(&FoyerMenu)); }},
    {"GQ", "o back", [](VisitContext& v) { return Note(v, "leave", Outcome::Leave()); }},
    {"X", "", [](VisitContext& v) {
       return Note(v, "flee", Outcome::EndVisit(VisitEnding::kHurried));
     }},
};
constexpr std::string_view kNoLines[] = {""};
constexpr Room kTestRoom{
    .describe = &Describe,
    .indent = " ",
    .choices = kTestChoices,
    .before_prompt = kNoLines,
    .prompt = "Test: [",
    .prompt_keys = "SUFGQX",
    .prompt_end = "] ",
    .before_each = [](VisitContext& v) { v.console.WriteColorLine("before"); },
    .after_each = [](VisitContext& v, Outcome outcome) {
      return Note(v, "after", outcome);
    },
};
static_assert(KeysAgree(kTestChoices, "SUFGQX"));

Lines Pass(std::string key, Lines acted) {
  Lines lines = {"<place>", " `#(`$S`#)tay", " `#(`$U`#)ntouched", " `#(`$F`#)oyer",
                 " `#(`$G,Q`#)o back", "", "Test: [S,U,F,G,Q,X]   `$" + key, "<pause 1500>", "before"};
  lines.insert(lines.end(), acted.begin(), acted.end());
  return lines;
}

Lines Joined(std::vector<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(RunRoom, ActsOnEachOutcomeAndIgnoresKeysItDoesNotOffer) {
  // The foyer as it shows when it is left at once.
  TestPlace foyer;
  foyer.screen.device.keys.push_back(Key::Character('G'));
  FoyerMenu(foyer.visit);
  Lines entered = {"enter"};
  for (const std::string& line : foyer.screen.device.Transcript()) entered.push_back(line);
  entered.push_back("after");

  TestPlace place;
  // Cursor-up, 'z' and 'Y' are not offered; 'f' counts as F; the foyer
  // takes the G.
  place.screen.device.keys.push_back(keys::kUp);
  for (char key : std::string("zSUYfGq")) place.screen.device.keys.push_back(Key::Character(key));
  EXPECT_EQ(RunRoom(kTestRoom, place.visit), Outcome::Leave());
  EXPECT_EQ(place.screen.device.Transcript(),
            Joined({Pass("S", {"stay", "after"}), Pass("U", {"untouched"}), Pass("F", entered),
                    Pass("Q", {"leave", "after"})}));
  // The place entered ran (the foyer counts the player as having been inside).
  EXPECT_TRUE(place.state.BeenInside);
}

TEST(RunRoom, AnEndingLeavesAtOnceWithoutTheStepAfterTheChoice) {
  TestPlace place;
  place.screen.device.keys.push_back(Key::Character('X'));
  EXPECT_EQ(RunRoom(kTestRoom, place.visit), Outcome::EndVisit(VisitEnding::kHurried));
  EXPECT_EQ(place.screen.device.Transcript(), Pass("X", {"flee"}));
}

TEST(RunRoom, ThePlaceIsTheRoomWhoseLoopRuns) {
  // Foyer, living room, kitchen, and back out by each room's G.
  HouseRig walk;
  std::vector<std::string> places;
  walk.screen.device.before_key = [&] {
    if (places.empty() || places.back() != walk.state.place) places.emplace_back(walk.state.place);
  };
  walk.Script("EWGGG");
  EXPECT_EQ(FoyerMenu(walk.visit), Outcome::Leave());
  EXPECT_EQ(places, (std::vector<std::string>{"Foyer", "Living Room", "Kitchen", "Living Room",
                                              "Foyer"}));
  EXPECT_EQ(walk.state.place, "");
}

}  // namespace
}  // namespace kw
