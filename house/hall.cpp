#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

void DescribeHall(Console& console) {
  FramedDescription(
      console, HouseFrameOfTwelve(4),
      {"    `0You are now standing in the `!Hall, `0and it's time to make a",
       "    `0decision`%:  `!Will you sneak into `@Kelwick's `!Room`%?  `!Or will you",
       "    `!not`%?  `0There are some stairs leading up into the `!Attic, `0also`%!"});
}

Outcome EnterKelwicksRoom(VisitContext&) { return Outcome::Enter(&KelwickRoomMenu); }
Outcome BackToTheLivingRoom(VisitContext&) { return Outcome::Leave(); }

constexpr MenuChoice kHallChoices[] = {
    {"W", " `%- `!Talk up the stairs into the `#Attic", &AtticVisit},
    {"E", " `%- `!Enter `@Kelwick's Room", &EnterKelwicksRoom},
    {"V", " `%- `!View your `#Stats", &ViewStats},
    {"GQ", " `%- `!Go back into the `#Living Room", &BackToTheLivingRoom},
};
constexpr std::string_view kHallKeys = "WEVGQ";
static_assert(KeysAgree(kHallChoices, kHallKeys));

constexpr Room kHall{
    .title = "Hall",
    .describe = &DescribeHall,
    .indent = "    ",
    .choices = kHallChoices,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "   `0The Hall:  `$What is your choice? `![`#",
    .prompt_keys = kHallKeys,
    .prompt_end = "]  ",
    .after_each = &SaveAfterTheChoice,  // all but the attic already visited
};

}  // namespace

Outcome HallMenu(VisitContext& visit) { return RunRoom(kHall, visit); }

}  // namespace kw
