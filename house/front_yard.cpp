#include "house/front_yard.h"

#include <cstdint>
#include <string>

#include "gamefiles/usage_report.h"
#include "house/ground_floor.h"
#include "house/house_texts.h"
#include "platform/files.h"
#include "visit/context.h"
#include "visitors/data_files.h"

namespace kw {
namespace {

// The maker's credit block: each entry is a heading and its lines, opened by
// the red square, with a blank line between entries.
struct CreditEntry {
  const char* heading;
  const char* first_line;
  const char* second_line;  // nullptr when the entry has one line
};

constexpr CreditEntry kCredits[] = {
    {"Author", "`0Tamsin Rooke", "    `0Contact`#: `!tamsin.rooke@kelwick-house.example"},
    {"Written in", "`0C++20 for Linux", nullptr},
    {"Door Kit", "`0A.N.G.E.L. door services", "    `0Made by the `!Kelwick Door Services `0team"},
    {"Special Thanks", "`0The author of `@Legend of The Red Dragon`%!", nullptr},
    {"First Created by", "`0Oswin Harrow", nullptr},
    {"2004-2007", "`0Kelwick's House is free to use on any board`%.", nullptr},
};

}  // namespace

void VersionScreen(Console& console) {
  console.BlankLines(1);
  console.WriteColorLine(std::string("    `@LORD IGM`%: `$") + kDisplayName + "`%" + kVersionText);
  console.BlankLines(1);
  console.WriteColorLine(std::string("    `!V4.30 `0was officially released on:  `$") + kReleaseDate);
  console.BlankLines(1);
  console.WriteColorLine(
      "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  console.BlankLines(1);
  bool first = true;
  for (const CreditEntry& entry : kCredits) {
    if (!first) console.BlankLines(1);
    first = false;
    console.WriteColorLine(std::string("  `@\xFE `$") + entry.heading + "`#: " + entry.first_line);
    if (entry.second_line != nullptr) console.WriteColorLine(entry.second_line);
  }
  console.BlankLines(1);
  console.MorePrompt();
  console.ClearScreen();
}

void SignScreen(Console& console, std::string_view title) {
  console.ClearScreen();
  console.BlankLines(1);
  console.WriteColorLine("     `$====================================== ");
  console.WriteColorLine("     `@Legend of The Red Dragon `$IGM ");
  console.BlankLines(1);
  console.WriteColorLine(std::string("     ") + std::string(title));
  console.WriteColorLine("     `$====================================== ");
  console.BlankLines(1);
  console.WriteColorLine("     `0Written by `$Tamsin Rooke `0for the boards of the realm`%.");
  console.WriteColorLine("     `0Web site`#: `!www.kelwick-house.example");
  console.BlankLines(1);
  console.WriteColorLine("     `#---`@*** `!SPECIAL THANKS TO`%: `@***`#---");
  console.BlankLines(1);
  console.WriteColorLine(
      "     `#-`@*`#> `0The author of the game, for making `@Legend of The Red Dragon`%!");
  console.WriteColorLine("     `#-`@*`#> `$Bram Telford `0for sharing the timer routines that");
  console.WriteColorLine("     `#-`@*`#> `0keep every node's clock honest`%.");
  console.WriteColorLine(
      "     `#-`@*`#> `0Your `!Sysop `0who put this on the board`%!  `0Plus you for using it`%!");
  console.WriteColorLine("     `#-`@*`#> `$Oswin Harrow `0who first created `@Kelwick's House`%.");
  console.BlankLines(1);
  console.MorePrompt();
}

namespace {

void DescribeFrontYard(Console& console) {
  const std::string frame = HouseFrame(5);
  console.BlankLines(2);
  console.WriteColorLine(frame);
  console.BlankLines(1);
  console.WriteColorLine("     `0You follow the path to `@Kelwick's House `0for what seems to ");
  console.WriteColorLine("     `0be a long time, and right as you are about to give up `6...  ");
  console.WriteColorLine("     `0you finally see it in a forest meadow`%!");
  console.BlankLines(1);
  console.WriteColorLine("     `0You are now standing in the `%front yard.  `0There is a `%sign `0in");
  console.WriteColorLine("     `0the yard, but you can't read the writing from where you ");
  console.WriteColorLine("     `0are standing.  You begin to wonder if the house is for sale`%?");
  console.BlankLines(1);
  console.WriteColorLine("     `@Notice:  `!\"Only `%ONE `!exploration of the house is allowed ");
  console.WriteColorLine("     `!during a visit, as of `%04/06/2007.\" ");
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

Outcome LookAtTheSign(VisitContext& visit) {
  SignScreen(visit.console,
             std::string("`%--`0== `@Kelwick's House`%") + kVersionText + " `0==`%--");
  return Outcome::Stay();
}

Outcome GoInside(VisitContext& visit) {
  Console& console = visit.console;
  if (visit.state.BeenInside) {
    console.WriteColorLine("        `0You have already been inside the house, and are not ");
    console.WriteColorLine("        `0allowed to go back inside during this visit.  `#Goodbye.");
    console.BlankLines(1);
    console.WriteColorLine("        `!As of `%04/06/2007, `!players can only explore the ");
    console.WriteColorLine("        `#ONE `!time per visit.  Running IGM exit process now.");
    console.MorePrompt();
    return Outcome::EndVisit();
  }
  // The entry lets the player in only within the limit; this guards the door
  // as well (the counts are bytes in the file).
  if (!WithinDailyLimit(visit.visitor.record.VisitsToday, visit.config.MaxVisitsPerDay)) {
    console.ClearScreen();
    console.BlankLines(2);
    console.WriteColorLine("        `0As you start to open the door you hear voices");
    console.WriteColorLine("        `0coming from inside the house`%!");
    console.BlankLines(1);
    console.WriteColorLine("        `0You decide you had better come back later`%!");
    console.BlankLines(2);
    console.MorePrompt();
    return Outcome::EndVisit();
  }
  console.ClearScreen();
  console.BlankLines(2);
  console.WriteColorLine("        `0You open the door slowly and it appears nobody is home`%.");
  console.BlankLines(1);
  console.WriteColorLine("        `0You decide to go in and take a look around`%!");
  console.BlankLines(2);
  console.MorePrompt();
  return Outcome::Enter(&FoyerMenu);
}

Outcome HistoryNotes(VisitContext& visit) {
  Console& console = visit.console;
  console.BlankLines(1);
  if (FileThere(visit.program_dir + kHistoryNotesName)) {
    ShowHistoryNotes(console, visit.clock, visit.program_dir);
  } else {
    console.WriteColorLine("     `!Could not find the IGM's History Notes File.  Your sysop ");
    console.WriteColorLine("     `!will need to un-zip KELWHIST.TXT into the IGM's directory ");
    console.WriteColorLine("     `!before you can read it online. ");
  }
  console.BlankLines(1);
  console.MorePrompt();
  return Outcome::Stay();
}

Outcome HeadBackToTown(VisitContext&) { return Outcome::EndVisit(); }

// Every choice is answered after a blank line and a two-second pause.
void PauseBeforeTheChoice(VisitContext& visit) {
  visit.console.BlankLines(1);
  visit.console.Pause(2000);
}

constexpr MenuChoice kFrontYardChoices[] = {
    {"L", "`!ook at the sign `0 ", &LookAtTheSign},
    {"G", "`!o inside the house`0", &GoInside},
    {"V", "`!iew your `0Stats`0", &ViewStats},
    {"1", " `%- `!View IGM History Notes`0 ", &HistoryNotes},
    {"HQ", " `%- `!Head back to Town `0", &HeadBackToTown},
};
constexpr std::string_view kFrontYardKeys = "LGVHQ1";
static_assert(KeysAgree(kFrontYardChoices, kFrontYardKeys));

constexpr Room kFrontYard{
    .title = "Front Yard",
    .describe = &DescribeFrontYard,
    .indent = "        ",
    .choices = kFrontYardChoices,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "       `0Front Yard:  `$What is your choice? `![`#",
    .prompt_keys = kFrontYardKeys,
    .prompt_end = "]  ",
    .before_each = &PauseBeforeTheChoice,
};

}  // namespace

const Room& FrontYardRoom() { return kFrontYard; }

VisitEnding FrontYardMenu(VisitContext& visit) { return RunRoom(kFrontYard, visit).ending(); }

}  // namespace kw
