#include "house/ground_floor.h"
#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

void DescribeLivingRoom(Console& console) {
  FramedDescription(console, HouseFrame(6),
                    {"      `0You enter the living room and see many passages`%, `0leading",
                     "      `0into various parts of the house.  `0And out of the corner of ",
                     "      `0your eye`%, `0you notice something hanging on the wall`%."});
}

Outcome WalkToTheKitchen(VisitContext& visit) {
  if (!KitchenClosed(visit.visitor.record)) return Outcome::Enter(&KitchenMenu);
  Console& console = visit.console;
  console.BlankLines(1);
  WriteLines(console, {"    `!You have already visited the `0Kitchen `!today.  There is ",
                       "    `!no point in looking there again, now that you have eaten ",
                       "    `0Kelwick's `#dinner and dessert, `!and drunk his `#beverage `!as ",
                       "    `!well.  So another visit to the `0Kitchen `!today is denied. "});
  console.BlankLines(1);
  console.MorePrompt();
  return Outcome::Stay();
}

Outcome EnterTheHallway(VisitContext&) { return Outcome::Enter(&HallMenu); }
Outcome ReturnToTheFoyer(VisitContext&) { return Outcome::Leave(); }

constexpr MenuChoice kLivingRoomChoices[] = {
    {"M", "`%- `!Move the cushions on the couch`0", &MoveCushions},
    {"L", "`%- `!Look on the wall`0", &WallWeapons},
    {"W", "`%- `!Walk to the `#Kitchen`0", &WalkToTheKitchen},
    {"E", "`%- `!Enter into the `#Hallway`0", &EnterTheHallway},
    {"V", "`%- `!View your `#Stats", &ViewStats},
    {"GQ", " `%- `!Return to the `#Foyer`0", &ReturnToTheFoyer},
};
constexpr std::string_view kLivingRoomKeys = "MLWEVGQ";
static_assert(KeysAgree(kLivingRoomChoices, kLivingRoomKeys));

constexpr Room kLivingRoom{
    .title = "Living Room",
    .describe = &DescribeLivingRoom,
    .indent = "      ",
    .choices = kLivingRoomChoices,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "       `0Living Room:  `$Choices: `![`#",
    .prompt_keys = kLivingRoomKeys,
    .prompt_end = "`!]  ",
    .after_each = &SaveAfterTheChoice,
};

}  // namespace

Outcome LivingRoomMenu(VisitContext& visit) { return RunRoom(kLivingRoom, visit); }

}  // namespace kw
