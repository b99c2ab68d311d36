#include "house/departure.h"

#include <string>

#include "console/text.h"
#include "host/bounded_change.h"
#include "house/house_texts.h"

namespace kw {
namespace {

// Forest fights of a player who gets a horse's bonus: more than this.
constexpr int kFightsForABonus = 3;
// Adoptions in a day after which the porch is passed by.
constexpr int kAdoptionsADay = 100;

// The porch's words for a boy (ChildGender 1) and a girl (2), for one orphan
// and for two.
struct Orphans {
  const char* adopted[2];  // "a child.  It's a boy", "two boys"
  const char* child[2];    // "son", "two new sons"
  const char* news[2];     // the news entry's children
};
constexpr Orphans kBoys{{"a child.  `!It's a boy`%!`0\" ", "two boys`#!"},
                        {"your new `%son", "your `%two new sons"},
                        {"`$son", "`$sons"}};
constexpr Orphans kGirls{{"a child.  `!It's a girl`%!`0\" ", "two girls`#!"},
                         {"your new `%daughter", "your `%two new daughters"},
                         {"`$daughter", "`$daughters"}};

// How one orphan and two come out of the bushes, and the lines around the
// words above.
struct Arrival {
  const char* lines[3];
  const char* taken;
  const char* adopted;  // before the adopted words
  const char* take_care;
  const char* take_care_end;
};
constexpr Arrival kArrivals[2] = {
    {{"    `!An amazing event occurs as you leave the house and sit down ",
      "    `!for a few minutes of rest on its porch.  A young `%orphan ",
      "    `%child `!crawls out of some bushes, and then toddles over to you."},
     "     `0You quickly take the little `!child `0into your arms.",
     "   `$\"Congratulations.  `0You just adopted `%",
     "   `!\"Take good care of ",
     "`%.\" "},
    {{"    `!An amazing event occurs as you leave the house and sit down ",
      "    `!for a few minutes of rest on its porch.  `0Two `!young `%orphan ",
      "    `%kids `!crawl out of some bushes, and they toddle over to you."},
     "     `0You quickly take the little `%children `0into your arms.",
     "     `$\"Congratulations.  `0You just adopted `%",
     "   `!Take good care of ",
     "`%.`0\" "},
};

void Adopted(VisitContext& visit, const Orphans& words, int count) {
  Console& console = visit.console;
  const size_t one_or_two = static_cast<size_t>(count - 1);
  const Arrival& arrival = kArrivals[one_or_two];
  WriteLines(console, {arrival.lines[0], arrival.lines[1], arrival.lines[2]});
  console.BlankLines(1);
  console.WriteColorLine(arrival.taken);
  console.BlankLines(1);
  console.WriteColorLine(std::string(arrival.adopted) + words.adopted[one_or_two]);
  console.BlankLines(1);
  console.WriteColorLine(std::string(arrival.take_care) + words.child[one_or_two] + " `!now, `$" +
                         visit.host.record.Name + arrival.take_care_end);
  NewsChildren(DeskOf(visit), words.news[one_or_two], "Porch", count);
}

}  // namespace

void MeadowHorseEvent(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  const bool found = Roll(visit, 4) == 2;
  visit.state.HasHorse = player.Horse != 0;
  // Found means given: the stats screen shows the new horse.
  visit.state.MeadowHorseFound = found && !visit.state.HasHorse;
  if (!visit.state.MeadowHorseFound) return;
  WriteLines(console, {"    `!The strangest thing occurs after you leave the house's ",
                       "    `!yard on your way back into the Forest.  You walk through ",
                       "    `!some trees and find a beautiful meadow.  You see a `%horse ",
                       "    `!grazing in it, equipped with bridle, saddle and horse-shoes. "});
  console.BlankLines(1);
  console.WriteColorLine("       `0It spots you, and comes over to where you are standing.");
  console.BlankLines(1);
  visit.state.HasHorse = true;
  player.Horse = 1;
  const bool mare = player.Sex == kFemale;
  console.WriteColorLine("    `0\"Congratulations, `$" + player.Name + ", `0you now have a `@red " +
                         (mare ? "Mare" : "Stallion") + "`%!");
  NewsFound(DeskOf(visit), mare ? "`$red mare" : "`$red stallion");
  HorseForestFights(visit);
  console.BlankLines(1);
  WriteLines(console, {"    `!You lead your new horse back to the porch so you can",
                       "    `!take one last look around for treasure before leaving."});
  console.BlankLines(1);
  console.MorePrompt();
}

void HorseForestFights(VisitContext& visit) {
  HostPlayerRecord& player = visit.host.record;
  if (player.ForestFights <= kFightsForABonus) return;
  const int64_t bonus = Rounded(player.ForestFights, 1, 4);
  if (bonus <= 0) return;
  const int64_t given =
      GainCounted(player.ForestFights, visit.visitor.record.ForestFightsGained, bonus, kStatCap);
  if (given <= 0) return;
  visit.console.BlankLines(1);
  visit.console.WriteColorLine("        `!You `$GAIN `@" + CommaText(static_cast<int32_t>(given)) +
                               " `0Forest Fights.");
}

void PorchOrphanEvent(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  if (visitor.KidsAdopted >= kAdoptionsADay) {
    WriteLines(console, {"  `!Player has `0adopted `$100+ `0kids today.",
                         "  `!Bypassing Random Adoptions Event."});
    console.BlankLines(1);
    console.MorePrompt();
    return;
  }
  int roll = Roll(visit, 5);
  if (player.Kids == kRoomForOneKid && roll == 4) roll = 2;
  visit.state.ChildGender = static_cast<uint8_t>(Roll(visit, 2));
  const Orphans& words = visit.state.ChildGender == 1 ? kBoys : kGirls;
  if (roll != 2 && roll != 4) {
    console.MorePrompt();
    return;
  }
  const int count = roll == 2 ? 1 : 2;
  Adopted(visit, words, count);
  ChangeStat(player.Kids, count);
  ChangeStat(visitor.KidsAdopted, count);
  console.BlankLines(1);
  console.WriteColorLine("        `%You now have `$" + CommaText(player.Kids) + " `0Children. ");
  console.BlankLines(1);
  console.MorePrompt();
  console.MorePrompt();
}

}  // namespace kw
