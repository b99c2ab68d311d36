#include "house/ground_floor.h"
#include "house/house_texts.h"

namespace kw {
namespace {

void DescribeFoyer(Console& console) {
  FramedDescription(console, HouseFrame(6),
                    {"      `0You enter through the door into what seems to be the `!Foyer`%.",
                     "      `0There is also an opening leading to what you think may be",
                     "      `0the `!Living Room`%.  `0You notice a `%coat rack `0to your left`%."});
}

Outcome EnterTheLivingRoom(VisitContext&) { return Outcome::Enter(&LivingRoomMenu); }

// Leaving the foyer ends the one exploration of this visit.
Outcome GetOut(VisitContext& visit) {
  visit.state.BeenInside = true;
  return Outcome::Leave();
}

constexpr MenuChoice kFoyerChoices[] = {
    {"L", "`!ook at the coat rack", &CoatRack},
    {"E", "`!nter the `0Living Room", &EnterTheLivingRoom},
    {"V", "`!iew your `0Stats", &ViewStats},
    {"GQ", " `%- `!Get out of here", &GetOut},
};
constexpr std::string_view kFoyerKeys = "LEVGQ";
static_assert(KeysAgree(kFoyerChoices, kFoyerKeys));

constexpr Room kFoyer{
    .title = "Foyer",
    .describe = &DescribeFoyer,
    .indent = "      ",
    .choices = kFoyerChoices,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "     `0The Foyer:  `$What is your choice? `![`#",
    .prompt_keys = kFoyerKeys,
    .prompt_end = "]  ",
};

}  // namespace

Outcome FoyerMenu(VisitContext& visit) { return RunRoom(kFoyer, visit); }

}  // namespace kw
