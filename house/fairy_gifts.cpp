#include <algorithm>

#include "console/text.h"
#include "host/bounded_change.h"
#include "house/departure.h"
#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

// More experience than this is greed: the fairies take a quarter of it, at
// most kMostTakenForGreed. Otherwise they give a fifth, at most kMostGiven.
constexpr int32_t kGreedyAbove = 1750000000;
constexpr int64_t kMostTakenForGreed = 500000000;
constexpr int64_t kMostGiven = 250000000;
// A wish for children at their cap or above it is greed: a tenth are taken.
constexpr int16_t kTooManyKids = kStatCap;

void CloseTheFrame(Console& console, const std::string& frame, int blank_lines) {
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(blank_lines);
  console.MorePrompt();
}

}  // namespace

void FairyWisdomWish(VisitContext& visit) {
  Console& console = visit.console;
  const std::string frame = HouseFrame(8);
  OpenFrame(console, frame);
  const int32_t experience = visit.host.record.Experience;
  if (experience > kGreedyAbove) {
    WriteLines(console,
               {"    `%\"`0You are `%WAY `0too experienced to be asking for more`%!\",",
                "    `0said the `!Fairy`%. `%\"`0Now you will be punished for such greed`@!`%\"",
                "    `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%."});
    FairyWisdom(visit, -static_cast<int32_t>(std::min<int64_t>(experience / 4, kMostTakenForGreed)));
  } else {
    WriteLines(console,
               {"        `%\"`0I will give you some for helping us`%!\", `0said the `!Fairy`%.",
                "        `0then the `!Fairy `0flew off with the others out the window`%."});
    FairyWisdom(visit, static_cast<int32_t>(std::min(Rounded(experience, 2, 10), kMostGiven)));
  }
  console.WriteColorLine("        `0You currently have `$" + CommaText(visit.host.record.Experience) +
                         " `!Experience Points.");
  CloseTheFrame(console, frame, 2);
}

void FairyWisdom(VisitContext& visit, int32_t amount) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  int64_t given = BoundedGain(player.Experience, amount, kTwoBillion);
  console.BlankLines(1);
  if (given < 0) {
    ChangeStat(player.Experience, given);
    ChangeStat(visitor.WisdomPoints, given);
    WriteLines(console, {"        `%The angry `0Fairies `%punish you severely. ",
                         "        `#You `@LOSE `$" + CommaText(static_cast<int32_t>(-given)) +
                             " `0Experience Points`!!"});
  } else if (given == 0) {
    console.WriteColorLine("        `%You are unlucky, and don't get any Wisdom from the Fairies.");
    ChangeStat(visitor.KidsAdopted, 2);
    // Within the children's cap, as every gain of the house.
    GainStat(player.Kids, 2, kStatCap);
    WriteLines(console,
               {"        `%Instead the Fairies grant you `!Two `%new `0Children.",
                "        `%You now have `$" + CommaText(player.Kids) + " `!Kids, `#" +
                    visitor.LordName + ".",
                "        `%You have adopted `$" + NumText(visitor.KidsAdopted) +
                    " `0Children `%in this IGM today."});
  } else {
    if (visitor.WisdomPoints + given > kWisdomDailyCap) {
      // What is left of the day's wisdom; none once a record holds more.
      given = std::max<int64_t>(int64_t{kWisdomDailyCap} - visitor.WisdomPoints, 0);
      console.WriteColorLine("        `0Your `%Fairy Wisdom `0reward was reduced to `$" +
                             CommaText(static_cast<int32_t>(given)) + " `%Exp. Points.");
    } else {
      console.WriteColorLine("        `0You `%GAIN `$" + CommaText(static_cast<int32_t>(given)) +
                             " `!Experience Points`%!");
    }
    ChangeStat(player.Experience, given);
    ChangeStat(visitor.WisdomPoints, given);
  }
  console.BlankLines(1);
  console.WriteColorLine("        `0You find yourself alone in an empty bedroom.");
  console.BlankLines(1);
  MarkOnlineAndSave(visit.host, visit.clock);
  SaveVisitor(visit);
}

void FairyHorse(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  const std::string frame = HouseFrame(5);
  OpenFrame(console, frame);
  visit.state.FairyHorseGranted = false;
  if (player.Horse == 1) {
    console.WriteColorLine(
        "     `%\"`0You are stupid`%! `0You already `%HAVE `0a `$Horse`%!\", `%said the `!Fairy`%.");
    console.BlankLines(1);
    console.WriteColorLine("       `%\"`#Now you will be punished for your greed`%!\"");
    player.Horse = 0;
    visit.state.HasHorse = false;
    const int64_t lost = LoseStat(player.Experience, player.Experience / 4, 0);
    console.BlankLines(1);
    console.WriteColorLine("     `!\"You no longer have a `%Horse, `$" + player.Name + "`%!\" ");
    console.BlankLines(1);
    console.WriteColorLine("       `%You realize that you will have to `@WALK `%back to town now`0! ");
    if (lost > 0) {
      console.BlankLines(1);
      console.WriteColorLine("     `!\"You also `@LOSE `$" + CommaText(static_cast<int32_t>(lost)) +
                             " `0Experience Points`%! `!\" ");
      NewsEvent(DeskOf(visit), NewsKind::kHorseTaken);
    }
    console.BlankLines(1);
    console.WriteColorLine(
        "       `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%.");
  } else {
    WriteLines(console,
               {"       `%\"`0You now have a `$Horse`%!  `0You will find a `!White stallion ",
                "       `0waiting outside by the porch`%!\", `%said the `!Fairy`%."});
    console.BlankLines(1);
    console.WriteColorLine(
        "       `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%.");
    player.Horse = 1;
    visit.state.HasHorse = true;
    visit.state.FairyHorseGranted = true;
    NewsEvent(DeskOf(visit), NewsKind::kWhiteStallion);
    HorseForestFights(visit);
  }
  CloseTheFrame(console, frame, 2);
}

void FairyChildren(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  const std::string frame = HouseFrame(8);
  console.BlankLines(2);
  console.WriteColorLine(frame);
  console.BlankLines(1);
  if (player.Kids >= kTooManyKids) {
    console.WriteColorLine(
        "    `%\"`0You are stupid`%! `0You already `%HAVE `#32,000+ `!Kids`%!\", `%he says. ");
    console.BlankLines(1);
    console.WriteColorLine("      `%\"`0Now you will be punished for your greed`%!\"");
    console.BlankLines(1);
    console.WriteColorLine(
        "      `0Then the `!Fairy `0flies off with the other `!Fairies `0out the window`%.");
    const int64_t lost = Rounded(player.Kids, 1, 10);
    ChangeStat(player.Kids, -lost);
    console.BlankLines(1);
    console.WriteColorLine("      `!\"Your Greed is punished severely!, `$" + player.Name + "`%!\" ");
    console.BlankLines(1);
    console.WriteColorLine("        `@You `%LOSE `$" + CommaText(static_cast<int32_t>(lost)) +
                           " `@Children!!");
    console.BlankLines(1);
    console.WriteColorLine("      `!They all disappear from your home, and you never see them again!");
  } else {
    visit.state.ChildGender = static_cast<uint8_t>(Roll(visit, 2));
    const bool boys = visit.state.ChildGender == 1;
    const bool twins = player.Kids != kRoomForOneKid && Roll(visit, 4) % 2 == 0;
    const NewsDesk desk = DeskOf(visit);
    if (!twins) {
      console.WriteColorLine(
          "    `%\"`!You now have `$ONE `!new `0Child`%!\", `%the `2Fairy `%says.");
      console.BlankLines(1);
      console.WriteColorLine(boys ? "      `0\"Congratulations, you now have a new `$Son! "
                                  : "      `0\"Congratulations, you now have a new `$Daughter! ");
      NewsChildren(desk, boys ? "`$Son" : "`$Daughter", "Closet", 1);
    } else {
      WriteLines(console,
                 {"    `!This is a good day, and the `0Fairies `!feel generous towards you.",
                  "    `%\"`!You now have `$TWO `%new `0Children`%!\", `%the `2Fairy `%says."});
      console.BlankLines(1);
      console.WriteColorLine(
          boys ? "      `0\"Congratulations, you now have `!identical twins `%-- `$Boys! "
               : "      `0\"Congratulations, you now have `!identical twins `%-- `$Girls! ");
      NewsChildren(desk, boys ? "`$Sons" : "`$Daughters", "Closet", 2);
    }
    const int count = twins ? 2 : 1;
    ChangeStat(player.Kids, count);
    ChangeStat(visitor.KidsAdopted, count);
    console.BlankLines(1);
    console.WriteColorLine("      `%\"`%You now have `$" + CommaText(player.Kids) +
                           " `0Children, `!" + visitor.LordName + ".");
    if (visitor.KidsAdopted == 1)
      console.WriteColorLine("      `0\"You have adopted `$" + NumText(1) + " `!orphan `0today.\" ");
    else if (visitor.KidsAdopted > 1)
      console.WriteColorLine("      `0\"You have adopted `$" + CommaText(visitor.KidsAdopted) +
                             " `!orphans `0today.\" ");
    console.BlankLines(1);
    console.WriteColorLine(
        "      `0Then the `!Fairy `0flies off with the other `!Fairies `0out the window`%.");
    console.BlankLines(1);
  }
  CloseTheFrame(console, frame, 1);
}

}  // namespace kw
