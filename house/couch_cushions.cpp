#include "console/text.h"
#include "host/bounded_change.h"
#include "house/ground_floor.h"
#include "house/house_texts.h"

namespace kw {
namespace {

// Four searches in ten find nothing.
constexpr int kEmptyCushionChance = 40;

// A reward the cushion gave; nothing given (a stat at its cap) earns the
// second chance, with its note.
void NothingGiven(VisitContext& visit, int64_t given,
                  std::initializer_list<std::string_view> note) {
  if (given != 0) return;
  WriteLines(visit.console, note);
  visit.state.CushionSecondChance = true;
}

constexpr MenuChoice kCushions[] = {
    {"O", "`%- `!Old cushion`0", nullptr},
    {"S", "`%- `!Stained cushion`0", nullptr},
    {"L", "`%- `!Llumpy cushion`0", nullptr},
};
constexpr std::string_view kCushionKeys = "OSL";
static_assert(KeysAgree(kCushions, kCushionKeys));

constexpr Question kWhichCushion{
    .indent = "      ",
    .choices = kCushions,
    .before_prompt = kTwoBlanksBeforePrompt,
    .prompt = "     `0Cushion:  `$Choices: `![`#",
    .prompt_keys = kCushionKeys,
    .prompt_end = "`!]",
};

// The cushion choice; with the flag still set it is the second chance.
Outcome ChooseACushion(VisitContext& visit) {
  Console& console = visit.console;
  if (visit.visitor.record.SearchedCouch) {
    WriteLines(console, {"    `0This is a good luck day for you.  You find a `!\"Second Chance\" ",
                         "    `0token lying on the floor by the couch.  It grants you one",
                         "    `0more chance to search the couch, since your first search",
                         "    `0yielded nothing of value for your efforts. "});
    console.BlankLines(1);
    visit.visitor.record.SearchedCouch = 0;
    console.MorePrompt();
  }
  FramedDescription(console, HouseFrame(6),
                    {"      `0You decide to move around the cushions on the couch`%, `0but",
                     "      `0you feel you should only move `%one `0of the cushions`%.  `0Which",
                     "      `0cushion will you move`%?"});
  const char key = AskQuestion(console, kWhichCushion);
  CouchCushions(visit, key == 'O'   ? Cushion::kOld
                       : key == 'S' ? Cushion::kStained
                                    : Cushion::kLumpy);
  visit.visitor.record.SearchedCouch = 1;
  return Outcome::Stay();
}

// A search that found nothing earns another the same visit.
constexpr DailyEvent kCouch{
    &VisitorRecord::SearchedCouch,
    {"      `!You already checked out the cushions`%, `!so you decide",
     "      `!not to waste your time on them again`%.`2"},
    &ChooseACushion,
    [](const VisitContext& visit) { return visit.state.CushionSecondChance; },
};

}  // namespace

Outcome MoveCushions(VisitContext& visit) { return RunDaily(kCouch, visit); }

void CouchCushions(VisitContext& visit, Cushion cushion) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  visit.state.CushionSecondChance = false;
  if (Roll(visit, 100) <= kEmptyCushionChance) cushion = Cushion::kNothing;
  console.BlankLines(2);
  const int64_t level = player.Level;
  switch (cushion) {
    case Cushion::kNothing:
      console.WriteColorLine("        `0You found nothing in the cushions`%!");
      visit.state.CushionSecondChance = true;
      break;
    case Cushion::kOld: {
      const int64_t given =
          GainCounted(player.Gems, visitor.GemsFound, Truncated(level, 42, 10), kStatCap);
      console.WriteColorLine("        `0You found `@" + CommaText(static_cast<int32_t>(given)) +
                             " `!Gems `0in the couch`%!");
      console.BlankLines(1);
      NothingGiven(visit, given,
                   {"        `#Note: You already have `$32,000 `0Gems.  `#So no reward today."});
      break;
    }
    case Cushion::kStained: {
      const int64_t gold = (200 * level + visit.random.Random(750)) * (level * level);
      const int64_t given = GainCounted(player.Gold, visitor.GoldCoins, gold, kTwoBillion);
      console.WriteColorLine("        `0You found `@" + CommaText(static_cast<int32_t>(given)) +
                             " `!Gold Coins `0in the couch`%!");
      console.BlankLines(1);
      NothingGiven(visit, given,
                   {"        `#Note: You already have `$Two Billion `0Gold in Nand.",
                    "           `#So no reward today."});
      break;
    }
    case Cushion::kLumpy: {
      console.WriteColorLine("        `0You did not find anything, and get enraged`%!");
      console.BlankLines(1);
      const int64_t given =
          GainCounted(player.ForestFights, visitor.ForestFightsGained, 4 * level, kStatCap);
      console.WriteColorLine("        `0You `$GAIN `!" + NumText(static_cast<int32_t>(given)) +
                             " `0Forest Fights!");
      console.BlankLines(1);
      NothingGiven(visit, given,
                   {"        `#Note: `%You already have `$32,000+ `0Forest Fights.",
                    "           `%So no reward today."});
      break;
    }
  }
  console.BlankLines(1);
  console.MorePrompt();
}

}  // namespace kw
