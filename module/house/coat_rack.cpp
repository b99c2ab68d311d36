#include <algorithm>

#include "module/house/equipment.h"
#include "module/house/ground_floor.h"
#include "module/house/house_texts.h"

namespace kw {
namespace {

// 1 to one more than the player's armour; the house's own armour at most.
int OfferedArmour(VisitContext& visit) {
  return std::min(Roll(visit, visit.host.record.ArmourNumber + 1), kHouseItem);
}

void Trade(VisitContext& visit, int offered_number, const std::string& offered) {
  Console& console = visit.console;
  console.BlankLines(2);
  console.WriteColorLine("      `0Do you really want to trade your `%" +
                         visit.host.record.ArmourName);
  console.WriteColorLine("      `0for the `@" + offered + "`%?");
  console.BlankLines(1);
  const char key = Ask(console, "     `0Armour Trade:  `$What is your choice? `![`#Y,N]  ", "YN");
  if (key == 'Y') {
    TradeArmour(visit.host.record, console, visit.host.record.ArmourNumber, offered_number);
    console.WriteColorLine("       `!Armour Exchange `%- `@DONE `%-");
    console.BlankLines(1);
    console.WriteColorLine("    `0You now have the `$" + offered + "`%.");
    console.BlankLines(1);
    SaveVisitor(visit);
  } else {
    console.BlankLines(1);
    console.WriteColorLine("       `!Armour Exchange `%- `@Cancelled `%-");
    console.BlankLines(2);
  }
  console.MorePrompt();
}

Outcome LookAtTheCoatRack(VisitContext& visit) {
  Console& console = visit.console;
  const int offered_number = OfferedArmour(visit);
  const std::string offered = ArmourDisplayName(offered_number);
  FramedDescription(console, HouseFrame(6),
                    {"      `0You look at the coat rack and see the following articles of",
                     "      `0clothing hanging on it`%. ..."});
  WriteLines(console, {"      `%- `$Yellow `2raincoat", "      `%- `#Dirty `2underclothes"});
  console.WriteColorLine("      `%- `@" + offered);
  console.WriteColorLine("      `%- `2EXTREMELY `%old `2and `6rusty `2armour");
  console.BlankLines(1);
  console.WriteColorLine("      `#(`$T`#)`!rade your `%" + visit.host.record.ArmourName +
                         " `!for the `@" + offered);
  console.WriteColorLine("      `#(`$L`#)`!eave all of `%'`!em hangin`%'`0");
  console.BlankLines(1);
  // Looking uses the coat rack up for the day, whatever the answer.
  visit.visitor.record.VisitedCoatRack = 1;
  const char key = Ask(console, "     `0Coat Rack:  `$What is your choice? `![`#T,L]  ", "TL");
  if (key == 'T') Trade(visit, offered_number, offered);
  return Outcome::Stay();
}

constexpr DailyEvent kCoatRack{
    &VisitorRecord::VisitedCoatRack,
    {"      `0You already know what`%'`0s hanging on the coat rack`%,",
     "      `0so you decide not to waste your time on it`%.`0"},
    &LookAtTheCoatRack,
};

}  // namespace

Outcome CoatRack(VisitContext& visit) { return RunDaily(kCoatRack, visit); }

}  // namespace kw
