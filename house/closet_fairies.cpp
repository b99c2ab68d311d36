#include "console/text.h"
#include "host/bounded_change.h"
#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

// The fairy flies off without a wish when its draw of 1 to 50 is above this.
constexpr int kFairyStaysUpTo = 30;

constexpr MenuChoice kWishes[] = {
    {"1", "`!I could really use some `0Experience`%!", nullptr},
    {"2", "`!I need some `0transportation`%!", nullptr},
    {"3", "`!I need some `0big time help`%!", nullptr},
    {"4", "`!I want some `0Children `!to adopt`%!", nullptr},
    {"5", "`!I want a `0Sex Change `%!", nullptr},
    {"T", "`!ry to catch one of the `0Fairies`%!", nullptr},
};
constexpr std::string_view kWishKeys = "12345T";
static_assert(KeysAgree(kWishes, kWishKeys));

constexpr Question kWishList{
    .indent = "    ",
    .choices = kWishes,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "   `0The Closet:  `$What is your choice? `![`#",
    .prompt_keys = kWishKeys,
    .prompt_end = "]  ",
    .echo = Question::Echo::kNone,
};

// The counts and reminders under the wishes.
void UnderTheWish(VisitContext& visit, const MenuChoice& wish) {
  Console& console = visit.console;
  const HostPlayerRecord& player = visit.host.record;
  switch (wish.keys[0]) {
    case '1':
      console.WriteColorLine("       `0You have `$" + CommaText(player.Experience) +
                             " `%Experience Points.");
      break;
    case '2':
      if (visit.state.HasHorse)
        console.WriteColorLine("       `%Reminder:  `0You already have a `!Horse.");
      break;
    case '3':
      console.WriteColorLine("       `0You have `$" + CommaText(player.Bank) + " `%Gold in Bank.");
      break;
    case '4':
      console.WriteColorLine("       `0You currently have `$" + CommaText(player.Kids) +
                             " `%Children.");
      break;
    case 'T':
      console.WriteColorLine("       `@Warning:  `!They can't be captured in this IGM.");
      if (visit.state.HasFairy)
        console.WriteColorLine("     `%Reminder:  `0You already have a `!Fairy.");
      break;
  }
}

void DescribeTheCloset(VisitContext& visit) {
  Console& console = visit.console;
  const std::string frame = HouseFrameOfTwelve(4);
  console.ClearScreen();
  console.BlankLines(1);
  console.WriteColorLine(frame);
  WriteLines(console,
             {"    `0When you open the closet you see what seems to be millions",
              "    `0of `!Fairies `0fly out of the closet`%!  `0You see a `!Fairy `0in front",
              "    `0of you that says`%, `%\"`!Thank you for releasing us`%!  `!We have been",
              "    `!in here forever`%!  `!What can we ever do to repay you`%?\""});
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

void FairyFliesOff(Console& console) {
  FramedDescription(
      console, HouseFrame(4),
      {"    `%\"`0I`%'`0m sorry but I have to go`%!\", `0said the `!Fairy`%.",
       "    `0Then the `!F`6airy `0flew with the other `!F`6airies `0out the window`%."});
  console.BlankLines(1);
  console.MorePrompt();
}

void BigTimeHelp(VisitContext& visit) {
  Console& console = visit.console;
  FramedDescription(
      console, HouseFrame(4),
      {"    `%\"`0You are more advanced than the others`%!\",`0said the `!Fairy`%.",
       "    `0then the `!Fairy `0flew with the other `!Fairies `0out the window`%."});
  GainStat(visit.host.record.GamesWon, 1, kStatCap);
  console.BlankLines(1);
  console.MorePrompt();
}

void SexChange(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  const std::string frame = HouseFrame(2);
  OpenFrame(console, frame);
  player.Sex = player.Sex == kFemale ? 0 : kFemale;
  console.WriteColorLine("   `0Your wish was granted.  Your `%Gender `0has been changed. ");
  console.BlankLines(1);
  console.WriteColorLine(player.Sex == kFemale
                             ? "    `0Your wish is granted.  You are now a `!woman."
                             : "    `0Your wish is granted.  You are now a `!man.");
  console.BlankLines(1);
  console.WriteColorLine("  `%Your armour has been magically altered to fit your new body`0!");
  NewsEvent(DeskOf(visit), NewsKind::kGenderChanged);
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(2);
  console.MorePrompt();
}

// The foolish wish: the fairies swap a man's or a woman's sex (any other
// value stays) and leave the player 1 hit point.
void CatchAFairy(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  FramedDescription(
      console, HouseFrame(4),
      {"    `0Before you start to swing, the `!Fairy `0says`%\", `0forever be ",
       "    `0humiliated for having such thoughts`%!",
       "    `0Then the `!Fairy `0flies with the other `!Fairies `0out the window`%."});
  if (player.Sex == 0)
    player.Sex = kFemale;
  else if (player.Sex == kFemale)
    player.Sex = 0;
  player.HitPoints = 1;
  WriteLines(console, {"    `!You `@LOSE `!ALL but `#1 `!of your `0HitPoints!!",
                       "    `0Your Gender has been swapped to the opposite sex.",
                       "    `0It is `@NOT `0really smart to harass a `!Fairy."});
  console.BlankLines(2);
  console.MorePrompt();
}

}  // namespace

bool ClosetFairies(VisitContext& visit) {
  DescribeTheCloset(visit);
  // The closet is used up before the wish is asked, so hanging up at the
  // wish list cannot open it again.
  visit.visitor.record.SearchedCloset = 1;
  SaveVisitor(visit);
  const char wish = AskQuestion(visit.console, kWishList, {}, [&visit](const MenuChoice& choice) {
    UnderTheWish(visit, choice);
  });
  if (Roll(visit, 50) > kFairyStaysUpTo) {
    FairyFliesOff(visit.console);
    return false;
  }
  switch (wish) {
    case '1': FairyWisdomWish(visit); break;
    case '2': FairyHorse(visit); break;
    case '3': BigTimeHelp(visit); break;
    case '4': FairyChildren(visit); break;
    case '5': SexChange(visit); break;
    default: CatchAFairy(visit); break;
  }
  return true;
}

}  // namespace kw
