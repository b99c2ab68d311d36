#include <algorithm>

#include "console/text.h"
#include "host/bounded_change.h"
#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

// A weak player (below this many hit points) always draws the lowest roll,
// so the mother never hurts him.
constexpr int kWeakBelow = 5;
// Her compliments are believed only while the player has more than this.
constexpr int kBelievedAbove = 5;

// The mother's cane: the lines before the blow, the two lines after it that
// show what it took and what is left, and the draw above which it lands.
struct Cane {
  int lands_above;
  std::string_view warning[2];
  std::string_view lost[2];  // before and after the amount
  std::string_view left[2];  // before and after the hit points left
};

constexpr Cane kRudeCane{
    30,
    {"    `0She looks at you angrily, says `!\"You `!Idiot`%!`!\",",
     "    `0and hits you across the head with her cane`%!"},
    {"      `0You `#LOST `$", " `!Hitpoints!`0"},
    {"      `0You now have `$", " `%Hitpoints.`0"}};
constexpr Cane kComplimentCane{
    60,
    {"    `0She looks at you angrily, says `%\"You'`%re lying!\"`%,",
     "    `0and hits you across the head with her cane`%!"},
    {"      `0You `#LOST `$", " `!Hit-points!`0"},
    {"      `0You now have `$", " `!Hit-points."}};
constexpr Cane kExcuseCane{
    60,
    {"    `0She looks at you angrily, says `%\"You Thief!\"`%,",
     "    `0and hits you across the head with her cane`%!"},
    {"      `0You lost `$", " `!Hit-points!`0"},
    {"      `0You now have `$", " `!Hit-points`0"}};
constexpr Cane kFallOnTheStairs{
    70,
    {"    `0You manage to make it to the stairs`%, `0but on the way down,",
     "    `0you slip and fall, hitting the hallway floor head-first`%!"},
    {"    `0You `#LOST `$", " `!Hit-points!`0"},
    {"    `0You now have `$", " `!Hit-points."}};

// Every answer but Q and X draws its roll first.
int AtticRoll(VisitContext& visit) {
  const int roll = Roll(visit, 100);
  return visit.host.record.HitPoints < kWeakBelow ? 1 : roll;
}

bool Believed(const VisitContext& visit) { return visit.host.record.HitPoints > kBelievedAbove; }

// The blow when the roll is above the cane's mark: its texts and the hit,
// which leaves between 2 and one less than before. Returns whether it landed
// (the MORE prompt is the caller's).
bool Swing(VisitContext& visit, const Cane& cane, int roll) {
  if (roll <= cane.lands_above) return false;
  Console& console = visit.console;
  int16_t& hit_points = visit.host.record.HitPoints;
  console.BlankLines(2);
  WriteLines(console, {cane.warning[0], cane.warning[1]});
  console.BlankLines(1);
  const int64_t taken = LoseStat(hit_points, Roll(visit, hit_points - 2), 0);
  console.WriteColorLine(std::string(cane.lost[0]) + CommaText(static_cast<int32_t>(taken)) +
                         std::string(cane.lost[1]));
  console.BlankLines(1);
  console.WriteColorLine(std::string(cane.left[0]) + CommaText(hit_points) +
                         std::string(cane.left[1]));
  console.BlankLines(1);
  return true;
}

// She misses: two lines, a blank line, two more.
void Dodged(Console& console, std::initializer_list<std::string_view> lines) {
  console.BlankLines(2);
  auto line = lines.begin();
  WriteLines(console, {line[0], line[1]});
  console.BlankLines(1);
  WriteLines(console, {line[2], line[3]});
  console.BlankLines(1);
  console.MorePrompt();
}

// The punishment for a rude remark that was answered with the cane: the news
// entry always, the charm only when there is enough of it to take.
void Ashamed(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  NewsEvent(DeskOf(visit), NewsKind::kRudeToMother);
  const int64_t charm = int64_t{Roll(visit, 50)} * player.Level;
  const int64_t lost = LoseStat(player.Charm, charm, 0);
  if (lost > 0) {
    console.WriteColorLine("    `!For being nasty to old ladies, you should be ashamed of yourself!");
    console.BlankLines(1);
    console.WriteColorLine("      `%You `@LOSE `$" + CommaText(static_cast<int32_t>(lost)) +
                           " `!Charm Points!");
    console.BlankLines(1);
    console.WriteColorLine("      `0You now have `$" + CommaText(player.Charm) +
                           " `%Charm points.`0");
    console.BlankLines(1);
  }
}

Outcome RudeRemark(VisitContext& visit) {
  const int roll = AtticRoll(visit);
  if (Swing(visit, kRudeCane, roll)) {
    Ashamed(visit);
    visit.console.MorePrompt();
  } else {
    Dodged(visit.console, {"    `0She looks at you angrily, says `%\"You Thief!\"`%,",
                           "    `0and then she swings at your head with her cane`%!",
                           "    `0You manage to dodge her wussy swing and escape`0",
                           "    `0from the old hag`%!"});
  }
  return Outcome::Stay();
}

// One time in four a believed compliment to a player of level 3 or more
// earns 5% of his Max HitPoints, at most 100.
void MothersGift(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  if (Roll(visit, 4) != 3 || player.Level < 3) return;
  const int64_t gift = std::min<int64_t>(Rounded(player.MaxHitPoints, 5, 100), 100);
  const int64_t given =
      GainCounted(player.MaxHitPoints, visit.visitor.record.MaxHitPointsGained, gift, kStatCap);
  console.WriteColorLine("    `0She is happy that someone has visited her in the attic.");
  console.BlankLines(1);
  WriteLines(console,
             {"      `%\"Because you made a lonely lady feel good, I am granting ",
              "      `%you a surprise gift:  `$" + CommaText(static_cast<int32_t>(given)) +
                  " `!Max HitPoints`#!`%\" "});
  console.BlankLines(1);
  WriteLines(console, {"    `0You reach out to her, and give her a really big hug. Then ",
                       "    `0you leave before she realizes that you are a burglar."});
  console.BlankLines(1);
  console.MorePrompt();
}

// Charm from the mother, counted in the visitor record.
int64_t CharmFromHer(VisitContext& visit, int64_t charm) {
  return GainCounted(visit.host.record.Charm, visit.visitor.record.CharmGained, charm, kStatCap);
}

Outcome Compliment(VisitContext& visit) {
  Console& console = visit.console;
  const int roll = AtticRoll(visit);
  if (Swing(visit, kComplimentCane, roll)) {
    console.MorePrompt();
  } else if (Believed(visit)) {
    // At most 50 before the 32000 cap, so a high level does not make more.
    const int64_t charm = std::min<int64_t>((Roll(visit, 6) + 4) * int64_t{visit.host.record.Level}, 50);
    const int64_t given = CharmFromHer(visit, charm);
    console.BlankLines(2);
    console.WriteColorLine("    `0Stunned, she looks at you and says, `%\"Why thank you!\"`%,");
    console.BlankLines(1);
    if (given > 0) {
      console.WriteColorLine("        `!---`%===`0\xF0\xF0\xF0 `#Charm increases by `$" +
                             CommaText(static_cast<int32_t>(given)) +
                             " `%Points`@! `0\xF0\xF0\xF0`%===`!---");
      console.BlankLines(1);
    }
    console.MorePrompt();
    MothersGift(visit);
  } else {
    Dodged(console, {"    `0She looks at you angrily, says `%\"You're lying!\"`%,",
                     "    `0and she swings at your head with her cain`%!",
                     "    `0You manage to dodge her wussy swing and escape from`0",
                     "    `0from the old hag`%!"});
  }
  return Outcome::Stay();
}

Outcome Excuse(VisitContext& visit) {
  Console& console = visit.console;
  const int roll = AtticRoll(visit);
  if (Swing(visit, kExcuseCane, roll)) {
    console.MorePrompt();
  } else if (Believed(visit)) {
    CharmFromHer(visit, Roll(visit, 5));  // not shown
    console.BlankLines(2);
    WriteLines(console, {"    `0Stunned, she looks at you and says, `%\"`@Kelwick `%is at work!\"",
                         "    `0You respond, `%\"I'll go look there, Thanks!\""});
    console.BlankLines(1);
    console.WriteColorLine("    `0You walk down the stairs pumped that you got away`%!");
    console.BlankLines(1);
    console.MorePrompt();
  } else {
    Dodged(console, {"    `0She looks at you angrily, says `%\"You're Lying!\"`%,",
                     "    `0and she swings at your head with her cane`%!",
                     "    `0You manage to dodge her wussy swing and escape",
                     "    `0from the old hag`%!"});
  }
  return Outcome::Stay();
}

Outcome RunForYourLife(VisitContext& visit) {
  Console& console = visit.console;
  const int roll = AtticRoll(visit);
  if (!Swing(visit, kFallOnTheStairs, roll)) {
    console.BlankLines(2);
    WriteLines(console, {"    `0You divert her attention and head for the stairs`%!",
                         "    `0When she finally figures out what happened, you're",
                         "    `0already in the hall`%!  `0You are `%VERY `0happy you",
                         "    `0got away without being hurt."});
    console.BlankLines(1);
  }
  console.MorePrompt();
  return Outcome::Stay();
}

// Q: the attic is used up without a word.
Outcome SayNothing(VisitContext&) { return Outcome::Stay(); }

// X: out of the house; the attic stays open for the next visit today.
Outcome FleeTheHouse(VisitContext& visit) {
  Console& console = visit.console;
  visit.visitor.record.VisitedAttic = 0;
  HurriedQuitText(console);
  console.WriteColorLine("  `!Or did his old mother scare you senseless, perhaps? ");
  console.BlankLines(1);
  return Outcome::EndVisit(VisitEnding::kHurried);
}

void DescribeAttic(Console& console) {
  const std::string frame = HouseFrameOfTwelve(4);
  console.ClearScreen();
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(1);
  WriteLines(
      console,
      {"    `0You walk upstairs to the attic, and see an old woman`%.  `0She looks at",
       "    `0you, and says in the snottiest way`3, `%\"`0I`%'`0m `@Kelwick`%'`@s `@Mother`%!",
       "    `0What are you doing in `%MY `0house`3?`%\"  `0You reply by saying`%..."});
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

constexpr MenuChoice kAnswers[] = {
    {"1", " `%- `!How `9RUDE`%!`0", &RudeRemark},
    {"2", " `%- `!You are the prettiest woman on the earth!", &Compliment},
    {"3", " `%- `!Stick your hands up`%!  `!I'm robbing the joint!", &RudeRemark},
    {"4", " `%- `!I`%'`!m`%...`6Uhhh`%...`!I'm looking for `@Kelwick`%!`0", &Excuse},
    {"5", " `%- `!What a wonderful perfume you have on`%!", &Compliment},
    {"6", " `%- `!I`%'`!ve come to clean your house for you`%!", &Compliment},
    {"7", " `%- `!You are mighty ugly, old woman`%!", &RudeRemark},
    {"8", " `%- `!You can make $2000/week working from home`%!", &RudeRemark},
    {"9", " `%- `!I`%'`!m doing a study on fat slobs like YOU`%!", &RudeRemark},
    {"R", " `%- `!Run for your `@Life`%!!`0", &RunForYourLife},
    {"X", " `%- `!Run out of house, and back to Town.", &FleeTheHouse},
    {"Q", "", &SayNothing},
};
constexpr std::string_view kAnswerKeys = "123456789RQX";
static_assert(KeysAgree(kAnswers, kAnswerKeys));

constexpr Room kAttic{
    .describe = &DescribeAttic,
    .indent = "    ",
    .choices = kAnswers,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "  `0In Trouble:  `$Choices:  `![`#",
    .prompt_keys = kAnswerKeys,
    .prompt_end = "]  ",
};

Outcome GoUpToTheAttic(VisitContext& visit) {
  const Outcome outcome = ChooseOnce(kAttic, visit);
  if (outcome.kind() != Outcome::Kind::kEndVisit) visit.visitor.record.VisitedAttic = 1;
  return outcome;
}

constexpr DailyEvent kAtticVisit{
    &VisitorRecord::VisitedAttic,
    {"    `0You decide it would not be very safe", "    `0to go back in the `!Attic`%!"},
    &GoUpToTheAttic,
};

}  // namespace

Outcome AtticVisit(VisitContext& visit) { return RunDaily(kAtticVisit, visit); }

}  // namespace kw
