#include "console/text.h"
#include "host/bounded_change.h"
#include "house/house_texts.h"
#include "house/upper_floor.h"

namespace kw {
namespace {

// Under the mattress: gold 59 times in 100.
constexpr int kGoldUpTo = 59;
// The closet opens on the fairies 40 times in 100.
constexpr int kFairiesUpTo = 40;
// A skill standing at one of these marks only ever gets the useless tale.
constexpr int kSkillMarks[] = {40, 100};
constexpr int kFairyTaleBook = 12;

void DescribeKelwicksRoom(Console& console) {
  const std::string frame = HouseFrame(4);
  console.ClearScreen();
  console.BlankLines(2);
  console.WriteColorLine(frame);
  WriteLines(console, {"    `0After struggling with the door for a while`%, `0you`6'`0re able to",
                       "    `0force your way into the room`6!  `0The `%bed `0looks pretty well",
                       "    `0made`6, `0and his `%bookcase `0is well organized too`6!  `0You also",
                       "    `0hear something moving around inside the `%closet`6.  `0You begin",
                       "    `0to think about if you should be taking chances this great`6!"});
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

// The healing elixir comes with the gold when the player is down to a
// quarter of his Max HitPoints or less.
void HealingElixir(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  if (player.MaxHitPoints / 4 < player.HitPoints) return;
  const int32_t healed = player.MaxHitPoints - player.HitPoints;
  console.BlankLines(1);
  WriteLines(console, {"      `@------------------------------------------------------------",
                       "      `!You also find a `#blue bottle `!stashed under the mattress.",
                       "        `0Being a curious person, you open it, and take a swig `2..."});
  console.BlankLines(1);
  player.HitPoints = player.MaxHitPoints;
  console.WriteColorLine("      `%All of a sudden, you feel `$HEALTHY `%once again!");
  console.BlankLines(1);
  console.WriteColorLine("        `0The `!Healing Elixir `0healed `$" + CommaText(healed) +
                         " `!Hit-Points.");
  console.BlankLines(1);
}

Outcome LookUnderTheMattress(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  if (Roll(visit, 100) <= kGoldUpTo) {
    console.BlankLines(1);
    const int64_t level = player.Level;
    const int64_t gold = (visit.random.Random(1000) + 1000) * level * level;
    const int64_t given = GainCounted(player.Gold, visitor.GoldCoins, gold, kTwoBillion);
    console.WriteColorLine("    `0You found `$" + CommaText(static_cast<int32_t>(given)) +
                           " `!Gold Coins`%! `$-- `0stashed under the mattress.");
    HealingElixir(visit);
    console.BlankLines(1);
  } else {
    console.BlankLines(2);
    console.WriteColorLine("      `0You found `%Nothing`%!");
    console.BlankLines(2);
  }
  console.MorePrompt();
  visitor.SearchedBed = 1;
  return Outcome::Stay();
}

constexpr DailyEvent kMattress{
    &VisitorRecord::SearchedBed,
    {"    `%You decide to search the bed again.",
     "    `0You look under there, and find `6... `%NOTHING`%!"},
    &LookUnderTheMattress,
};

// The three books that teach, each raising one skill by a point up to 100.
struct SkillBook {
  int books[3];
  int8_t HostPlayerRecord::*skill;
  const char* title;
};
constexpr SkillBook kSkillBooks[] = {
    {{1, 6, 11}, &HostPlayerRecord::DeathKnightSkill, "       `0You read a book about `%Zorro`6?"},
    {{3, 8, 13},
     &HostPlayerRecord::MysticalSkill,
     "       `0You read the `$\"`#Sword in the Stone`$\""},
    {{5, 10, 15}, &HostPlayerRecord::ThievingSkill, "       `0You read `$\"`#Robin Hood`$\""},
};

bool SkillAtAMark(const HostPlayerRecord& player) {
  for (const SkillBook& book : kSkillBooks)
    for (int mark : kSkillMarks)
      if (player.*book.skill == mark) return true;
  return false;
}

const SkillBook* BookOf(int book) {
  for (const SkillBook& skill_book : kSkillBooks)
    for (int number : skill_book.books)
      if (number == book) return &skill_book;
  return nullptr;
}

Outcome ReadABook(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  VisitorRecord& visitor = visit.visitor.record;
  console.BlankLines(1);
  console.WriteColorLine("    `0You pick up a book from the shelf and start to read `6...");
  int book = Roll(visit, 15);
  if (SkillAtAMark(player)) book = kFairyTaleBook;
  console.BlankLines(1);
  if (const SkillBook* skill_book = BookOf(book)) {
    console.WriteColorLine(skill_book->title);
    // A skill above 100 comes down to it, and is not counted.
    if (GainStat(player.*skill_book->skill, 1, kSkillCap) == 1)
      ChangeStat(visitor.SkillPoints, 1);
  } else {
    console.WriteColorLine("        `0You read some useless fairy tale about a `#Dragon`6!");
  }
  console.BlankLines(2);
  console.MorePrompt();
  visitor.ReadBook = 1;
  return Outcome::Stay();
}

constexpr DailyEvent kBooks{
    &VisitorRecord::ReadBook,
    {"      `!You start to reach for another book to read `%... ",
     "      `0Then you figure that is enough reading for today`%!"},
    &ReadABook,
};

// A second look the same day: three times in ten the stench costs hit
// points, down to 1, scaled by the level.
Outcome OpenTheClosetAgain(VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  const int roll = Roll(visit, 10);
  console.BlankLines(1);
  WriteLines(console, {"      `!You decide to look inside the closet again.",
                       "      `0You`%'`0ve already looked in there`%!"});
  console.BlankLines(1);
  console.WriteColorLine("        `6You must really like the smell of dirty clothes`%!");
  console.BlankLines(1);
  if (roll >= 7 && player.HitPoints > 5) {
    const int64_t loss = int64_t{Roll(visit, player.HitPoints - 2)} * player.Level;
    const int64_t lost = LoseStat(player.HitPoints, loss, 1);
    console.WriteColorLine("        `%You `$LOSE `0" + CommaText(static_cast<int32_t>(lost)) +
                           " `!Hit-Points!");
    console.BlankLines(1);
    console.WriteColorLine("        `!You now have `$" + CommaText(player.HitPoints) +
                           " `%Hit-Points! ");
    console.BlankLines(1);
    console.WriteColorLine("        `0Your health deterioriates seriously due to the stench`%.");
  }
  console.BlankLines(1);
  console.MorePrompt();
  return Outcome::Stay();
}

// The first look of the day. On the home board a closet of trash stays open
// for another try; the fairies close it in every mode.
Outcome OpenTheCloset(VisitContext& visit) {
  Console& console = visit.console;
  VisitorRecord& visitor = visit.visitor.record;
  if (visitor.SearchedCloset) return OpenTheClosetAgain(visit);
  visitor.SearchedCloset = visit.config.HomeBoardMode ? 0 : 1;
  if (Roll(visit, 100) > kFairiesUpTo) {
    console.BlankLines(1);
    WriteLines(console, {"      `0You open the closet and see nothing but trash`6!",
                         "      `0You close the door before you die of the smell`6!"});
    console.BlankLines(2);
    console.MorePrompt();
    return Outcome::Untouched();
  }
  // A granted wish is saved again by the room; a fairy that flew off was
  // saved before the wish was asked.
  return ClosetFairies(visit) ? Outcome::Stay() : Outcome::Untouched();
}

Outcome BackToTheHall(VisitContext&) { return Outcome::Leave(); }

Outcome RunOutOfTheHouse(VisitContext& visit) {
  HurriedQuitText(visit.console);
  return Outcome::EndVisit(VisitEnding::kHurried);
}

constexpr MenuChoice kKelwickRoomChoices[] = {
    {"L", " `%- `!Look under the Mattress", &Daily<kMattress>},
    {"R", " `%- `!Read one of his Books", &Daily<kBooks>},
    {"O", " `%- `!Open the Closet", &OpenTheCloset},
    {"V", " `%- `!View your `#Stats", &ViewStats},
    {"GQ", " `%- `!Go back into the `#Hall", &BackToTheHall},
    {"X", " `%- `!Run out of house, and back to Town.", &RunOutOfTheHouse},
};
constexpr std::string_view kKelwickRoomKeys = "LROVGQX";
static_assert(KeysAgree(kKelwickRoomChoices, kKelwickRoomKeys));

constexpr std::string_view kNotes[] = {
    "", "    `%Notes:  `!You can only `0Search the Mattress, Read a Book, ",
    "    `!or `0Search the Closet `%ONE `%time per Day, `!per event. ", ""};

constexpr Room kKelwickRoom{
    .title = "Kelwick's Room",
    .describe = &DescribeKelwicksRoom,
    .indent = "    ",
    .choices = kKelwickRoomChoices,
    .before_prompt = kNotes,
    .prompt = "   `#Kelwick's Room:  `$What is your choice? `![`#",
    .prompt_keys = kKelwickRoomKeys,
    .prompt_end = "]  ",
    // All but the already-used texts, a closet of trash and a fairy that flew off.
    .after_each = &SaveAfterTheChoice,
};

}  // namespace

Outcome KelwickRoomMenu(VisitContext& visit) { return RunRoom(kKelwickRoom, visit); }

}  // namespace kw
