#include "house/ground_floor.h"
#include "house/house_texts.h"
#include "house/kitchen_items.h"

namespace kw {
namespace {

constexpr const char* kBackToLivingRoom =
    "    `!You leave the `0Kitchen, `!and go back into the `0Living Room`%.";

void DescribeKitchen(Console& console) {
  const std::string frame = HouseFrame(4);
  console.ClearScreen();
  console.BlankLines(2);
  console.WriteColorLine(frame);
  WriteLines(console,
             {"    `0You are now in the `!Kitchen`%.  `0Not much`%, `0but it is a kitchen`%,",
              "    `0nevertheless`%!  `0There is a `%large glass `0of something on the",
              "    `0counter`%. `0You notice a `%covered plate `0sitting on a table, with ",
              "    `0a `%covered dessert saucer `0sitting beside it.  Both of them are ",
              "    `0still warm.  The room's air is full of delectable aromas. "});
  console.BlankLines(1);
  WriteLines(console, {"    `0Feeling thirsty, you are curious about what is in the `%glass. ",
                       "    `0You are hungry, and wonder what the `%plate and saucer `0contain.",
                       "    `0Will you eat `#Kelwick's `0dinner, or will you leave it alone? "});
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

// EatDessert, EatDinner and DrinkBeverage: the style changes the words, never
// the reward, which comes five times in eight.
void Consume(VisitContext& visit, const KitchenEventTexts& event, int list, const std::string& dish,
             int style) {
  Console& console = visit.console;
  const int roll = Roll(visit, 8);
  const int64_t amount = int64_t{event.per_level} * visit.host.record.Level;
  const auto& lines = event.styles[static_cast<size_t>(style - 1)];
  console.BlankLines(2);
  console.WriteColorLine(lines[0]);
  console.WriteColorLine(lines[1] + dish + "`%.");
  console.BlankLines(1);
  console.WriteColorLine(roll >= 5 ? event.refreshed : kTastedGood);
  console.BlankLines(2);
  console.MorePrompt();
  if (roll >= 4)
    GiveReward(event.rewards[static_cast<size_t>(list - 1)], amount, visit.host.record,
               visit.visitor.record, console);
}

// One of the three events: a dish drawn from one of its lists, taken in a
// style or left for a new draw.
Outcome Examine(VisitContext& visit, const KitchenEventTexts& event) {
  Console& console = visit.console;
  uint8_t& flag = visit.visitor.record.*event.flag;
  const int list = Roll(visit, kKitchenLists);
  const std::string dish = KitchenItemName(event, list, Roll(visit, kKitchenItemsPerList));
  FramedDescription(console, HouseFrame(event.frame_indent),
                    {event.examine + dish + "`%!", event.doubts[0], event.doubts[1]});
  const char key = AskQuestion(console, event.question);
  const std::string_view keys = event.question.prompt_keys;
  const size_t style = keys.find(key) + 1;
  if (style <= kKitchenStyles) {
    Consume(visit, event, list, dish, static_cast<int>(style));
    flag = 1;
  } else {
    flag = 0;  // left for Kelwick: the next look draws anew
  }
  return Outcome::Stay();
}

template <KitchenEvent kind>
Outcome ExamineOpen(VisitContext& visit) {
  return Examine(visit, KitchenEventOf(kind));
}

// Each event is a daily event on its own flag and already-looked lines.
template <KitchenEvent kind>
Outcome ExamineOnceADay(VisitContext& visit) {
  const KitchenEventTexts& event = KitchenEventOf(kind);
  return RunDaily({event.flag, {event.already_looked[0], event.already_looked[1]},
                   &ExamineOpen<kind>},
                  visit);
}
Outcome GoBackToTheLivingRoom(VisitContext&) { return Outcome::Leave(); }

// Saved after every choice; then back to the living room, or the menu again
// while one of the three events is still open.
Outcome AfterTheChoice(VisitContext& visit, Outcome outcome) {
  Console& console = visit.console;
  SaveVisitor(visit);
  if (outcome.kind() == Outcome::Kind::kLeave) {
    console.BlankLines(1);
    WriteLines(console, {"  `!You decide to leave the `0Kitchen, `!and explore somewhere ",
                         "  `!else in the house for awhile."});
    console.Pause(2500);
    console.BlankLines(2);
    console.WriteColorLine(kBackToLivingRoom);
    console.Pause(2500);
    return outcome;
  }
  if (KitchenClosed(visit.visitor.record)) {
    console.BlankLines(1);
    console.WriteColorLine("    `!All three `%Kitchen Events `!have been used by player.");
    console.BlankLines(3);
    console.WriteColorLine(kBackToLivingRoom);
    console.Pause(2500);
    return Outcome::Leave();
  }
  console.BlankLines(1);
  WriteLines(console, {"  `%Player has not used all three `%Kitchen Events `%yet, so ",
                       "  `%the Kitchen Menu screen will be redisplayed in 3 seconds."});
  console.Pause(3000);
  return outcome;
}

constexpr MenuChoice kKitchenChoices[] = {
    {"E", "`%- `!Examine the glass`0", &ExamineOnceADay<KitchenEvent::kGlass>},
    {"L", "`%- `!Look at the plate`0", &ExamineOnceADay<KitchenEvent::kPlate>},
    {"C", "`%- `!Check out the saucer`0", &ExamineOnceADay<KitchenEvent::kSaucer>},
    {"V", "`%- `!View your `#Stats", &ViewStats},
    {"GQ", " `%- `!Go back to the `#Living Room`0", &GoBackToTheLivingRoom},
};
constexpr std::string_view kKitchenKeys = "CEVLGQ";
static_assert(KeysAgree(kKitchenChoices, kKitchenKeys));

constexpr Room kKitchen{
    .title = "Kitchen",
    .describe = &DescribeKitchen,
    .indent = "    ",
    .choices = kKitchenChoices,
    .before_prompt = kTwoBlanksBeforePrompt,
    .prompt = "     `0Kitchen:  `$Choices: `![`#",
    .prompt_keys = kKitchenKeys,
    .prompt_end = "]  ",
    .after_each = &AfterTheChoice,
};

}  // namespace

bool KitchenClosed(const VisitorRecord& visitor) {
  return visitor.HadFood && visitor.HadDrink && visitor.HadDessert;
}

Outcome KitchenMenu(VisitContext& visit) { return RunRoom(kKitchen, visit); }

}  // namespace kw
