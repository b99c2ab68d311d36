#include <algorithm>

#include "module/host_record.h"
#include "module/house/equipment.h"
#include "module/house/ground_floor.h"
#include "module/house/house_texts.h"

namespace kw {
namespace {

// 1 to one more than the player's weapon, but never the house's own sword.
int OfferedWeapon(VisitContext& visit) {
  return std::min(Roll(visit, visit.host.record.WeaponNumber + 1), kHighestHostItem);
}

void Trade(VisitContext& visit, int offered_number, const std::string& offered) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  console.BlankLines(1);
  console.WriteColorLine("      `0Do you really want to trade your `%" + player.WeaponName);
  console.WriteColorLine("      `0for the `$" + offered + "`%?");
  console.BlankLines(1);
  const char key = Ask(console, "     `0Weapon Trade:  `$Choices: `![`#Y,N`!]", "YN");
  console.BlankLines(1);
  if (key == 'Y') {
    TradeWeapon(player, visit.visitor.record, console, visit.random, player.WeaponNumber,
                offered_number, [&visit] {
                  MarkOnlineAndSave(visit.host, visit.clock);
                  SaveVisitor(visit);
                });
    console.WriteColorLine("       `!Weapon Exchange `%- `@DONE! `%-");
    console.BlankLines(1);
    console.WriteColorLine("    `0You now have the `$" + offered + "`%.");
  } else {
    console.WriteColorLine("       `!Weapon Exchange `%- `@Cancelled `%-");
  }
  console.BlankLines(1);
  console.MorePrompt();
}

Outcome LookAtTheWall(VisitContext& visit) {
  Console& console = visit.console;
  const int offered_number = OfferedWeapon(visit);
  const std::string offered = WeaponDisplayName(offered_number);
  // The wall's frame is one pattern longer than the other ground-floor places'.
  FramedDescription(
      console, HouseFrameOfTwelve(6),
      {"      `0It appears as if `@Kelwick `0used to be some kind of `%... `0Interior",
       "      `0Decorator`%.  `0Because these walls sure look `%... `0well`%, `0um `%...",
       "      `0uh`% ... `0NICE`%, `0yeah`%!  `0That`%'`0s it`%!  `0Never mind`%, `0forget all the",
       "      nice junk`%, `0this is what you see hanging on the wall`%:"});
  WriteLines(console,
             {"      `%- `0A `#mount `0of some kind", "      `%- `2A `5TERRIBLE `2painting"});
  console.WriteColorLine("      `%- `@" + offered);
  console.BlankLines(1);
  console.WriteColorLine("      `#(`$T`#)`!rade your `%" + visit.host.record.WeaponName +
                         " `!for the `@" + offered + "`2");
  console.WriteColorLine("      `#(`$L.Q`#) `%- `!Leave all of `%'`!em there`0");
  console.BlankLines(2);
  const char key = Ask(console, "     `0Wall:  `$Choices: `![`#T,L,Q`!]  ", "TLQ");
  if (key == 'T') Trade(visit, offered_number, offered);
  visit.visitor.record.ViewedWall = 1;
  return Outcome::Stay();
}

constexpr DailyEvent kWall{
    &VisitorRecord::ViewedWall,
    {"      `0You already know what`%'`0s hanging on the wall`%,",
     "      `0so you decide not to waste your time on it`%."},
    &LookAtTheWall,
};

}  // namespace

Outcome WallWeapons(VisitContext& visit) { return RunDaily(kWall, visit); }

}  // namespace kw
