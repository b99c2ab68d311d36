/*
 * Runs the yard in front of the house, where a visit's menu loop lives, along with the text
 * screens reached from it. FrontYardMenu prepares the visit's state and caps the host's stats
 * once, then draws the menu, takes a key and acts on it until an outcome says to leave. Going
 * inside is guarded twice, by a flag for this visit and by the daily count. The flag in run.visit
 * ties the parts together: the menu clears it, the foyer sets it and GoInside tests it.
 */
#include "module/front_yard.h"

#include <cstdint>
#include <string>

#include "module/bounded_change.h"
#include "module/run.h"
#include "module/stats_screen.h"
#include "module/visit.h"
#include "platform/files.h"
#include "sysop/usage_report.h"
#include "visitors/data_files.h"

namespace kw {
namespace {

// The maker's credit block: each entry is a heading and its lines, opened by
// the red square, with a blank line between entries.
struct CreditEntry {
  // Printed between the red square and a colon, without a colour code of its own because the
  // caller sets yellow first.
  const char* heading;
  // Joined to the heading on the same screen line, so it needs no indent, unlike second_line,
  // which brings its own.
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

// Ends by waiting at the MORE prompt before it clears the screen, so the credits stay up until the
// player moves on.
void VersionScreen(Console& console) {
  console.BlankLines(1);
  console.WriteColorLine(std::string("    `@LORD IGM`%: `$") + kDisplayName + "`%" + kVersionText);
  console.BlankLines(1);
  console.WriteColorLine(std::string("    `!V4.30 `0was officially released on:  `$") + kReleaseDate);
  console.BlankLines(1);
  console.WriteColorLine(
      "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  console.BlankLines(1);
  // Puts the blank line before each entry but the first, so none is left over after the last one.
  bool first = true;
  for (const CreditEntry& entry : kCredits) {
    if (!first) console.BlankLines(1);
    first = false;
    // The space after \xFE also ends the hex escape, which would otherwise take in any hex digit
    // that followed it.
    console.WriteColorLine(std::string("  `@\xFE `$") + entry.heading + "`#: " + entry.first_line);
    if (entry.second_line != nullptr) console.WriteColorLine(entry.second_line);
  }
  console.BlankLines(1);
  console.MorePrompt();
  console.ClearScreen();
}

// The title may carry colour codes, since it is written through WriteColorLine. The screen is left
// standing after the prompt, and the caller goes on below it.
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

// Values the house cannot raise further are brought down to the caps before
// the first menu, so no later gain can overflow them.
void CapHostStats(HostPlayerRecord& record) {
  // These are 32-bit fields with a largest value of 2,147,483,647. Gold of 2,100,000,000 comes
  // down to 2,000,000,000, while a value at or below the cap is left alone.
  for (int32_t* stat : {&record.Experience, &record.Bank, &record.Gold}) CapStat(*stat, kTwoBillion);
  // The 16-bit fields end at 32,767, so the cap leaves some room: 32,500 becomes 32,000. A field
  // must be listed in the loop of its own width, because the pointers are typed.
  for (int16_t* stat : {&record.Defense, &record.Strength, &record.Charm, &record.MaxHitPoints,
                        &record.HitPoints, &record.Gems})
    CapStat(*stat, kStatCap);
}

void WriteFrontYard(Console& console) {
  // Used above and below the text. Each \xF0 is followed by an equals sign, which is no hex digit
  // and so ends the escape; a letter from A to F there would change the character.
  const char* frame =
      "     `%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-="
      "\xF0=-`%-=\xF0=-`%-=\xF0=-`%";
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
  console.WriteColorLine("        `#(`$L`#)`!ook at the sign `0 ");
  console.WriteColorLine("        `#(`$G`#)`!o inside the house`0");
  console.WriteColorLine("        `#(`$V`#)`!iew your `0Stats`0");
  console.WriteColorLine("        `#(`$1`#) `%- `!View IGM History Notes`0 ");
  console.WriteColorLine("        `#(`$H,Q`#) `%- `!Head back to Town `0");
  console.BlankLines(1);
  // Written without a line end, so the cursor waits behind the prompt for the key. The keys named
  // here must be kept in step with those FrontYardMenu accepts.
  console.WriteColor("       `0Front Yard:  `$What is your choice? `![`#L,G,V,H,Q,1]  ");
}

// What a choice means for the menu loop: kStay draws the yard again, kLeave breaks out and ends
// the visit.
enum class YardOutcome { kStay, kLeave };

// Tests the visit's own flag first and the daily limit second, and reaches the foyer only when
// both allow it. A player who has been inside gets the explanation and the end of the visit, and
// one over the limit gets the voices and kLeave.
YardOutcome GoInside(Run& run) {
  Console& console = run.console;
  if (run.visit.BeenInside) {
    console.WriteColorLine("        `0You have already been inside the house, and are not ");
    console.WriteColorLine("        `0allowed to go back inside during this visit.  `#Goodbye.");
    console.BlankLines(1);
    console.WriteColorLine("        `!As of `%04/06/2007, `!players can only explore the ");
    console.WriteColorLine("        `#ONE `!time per visit.  Running IGM exit process now.");
    console.MorePrompt();
    // Ends the visit from here instead of handing kLeave back to the menu loop.
    VisitEnd(run);
  }
  // The entry lets the player in only within the limit; this guards the door
  // as well (the counts are bytes in the file).
  if (!WithinDailyLimit(run.visitor.record.VisitsToday,
                        static_cast<uint8_t>(run.config.MaxVisitsPerDay))) {
    console.ClearScreen();
    console.BlankLines(2);
    console.WriteColorLine("        `0As you start to open the door you hear voices");
    console.WriteColorLine("        `0coming from inside the house`%!");
    console.BlankLines(1);
    console.WriteColorLine("        `0You decide you had better come back later`%!");
    console.BlankLines(2);
    console.MorePrompt();
    return YardOutcome::kLeave;
  }
  console.ClearScreen();
  console.BlankLines(2);
  console.WriteColorLine("        `0You open the door slowly and it appears nobody is home`%.");
  console.BlankLines(1);
  console.WriteColorLine("        `0You decide to go in and take a look around`%!");
  console.BlankLines(2);
  console.MorePrompt();
  // Sets BeenInside, so a second G in the same visit takes the first branch above.
  FoyerMenu(run);
  return YardOutcome::kStay;
}

// Looks for the file before showing it, so a board without the notes gets an explanation. Both
// ways meet at the same prompt, which holds the text until the player has read it.
void HistoryNotes(Run& run) {
  Console& console = run.console;
  console.BlankLines(1);
  if (FileThere(run.visit.IgmDir + kHistoryNotesName)) {
    ShowHistoryNotes(console, *run.services.clock, run.visit.IgmDir);
  } else {
    console.WriteColorLine("     `!Could not find the IGM's History Notes File.  Your sysop ");
    console.WriteColorLine("     `!will need to un-zip KELWHIST.TXT into the IGM's directory ");
    console.WriteColorLine("     `!before you can read it online. ");
  }
  console.BlankLines(1);
  console.MorePrompt();
}

}  // namespace

// Marks the house as explored and returns to GoInside, which sends the player back to the yard.
void FoyerMenu(Run& run) { run.visit.BeenInside = true; }

// Sets up the visit before the loop and ends it after the loop. It needs the host's record and the
// configuration loaded beforehand, because it copies from the first, and GoInside reads its limit
// from the second.
void FrontYardMenu(Run& run) {
  VisitState& visit = run.visit;
  // Copied once, before the first menu, so later changes to the host's value do not show in the
  // visit's own flag.
  visit.HasFairy = run.host.Fairy;
  // Only the value 1 counts as having a horse; 0 or any other number gives false.
  visit.HasHorse = run.host.record.Horse == 1;
  visit.MeadowHorseFound = false;
  // Done before the loop, so the stats screen shows the capped values from the first look.
  CapHostStats(run.host.record);
  // Cleared outside the loop on purpose: inside it, the flag would be lost at each redraw and the
  // house could be explored again.
  visit.BeenInside = false;

  Console& console = run.console;
  for (;;) {
    WriteFrontYard(console);
    // A new key has to be added both here and to the switch below. Added only here, it would fall
    // to the default case and end the visit.
    const char key = console.GetKeyFrom("LGVHQ1");
    console.EchoChoice(key);
    console.BlankLines(1);
    console.Pause(2000);
    // Starts as kStay, so the sign, stats and history screens lead back to the yard without
    // setting anything.
    YardOutcome outcome = YardOutcome::kStay;
    switch (key) {
      case 'L':
        SignScreen(console, std::string("`%--`0== `@Kelwick's House`%") + kVersionText +
                                " `0==`%--");
        break;
      case 'G': outcome = GoInside(run); break;
      case 'V': StatsScreen(run); break;
      case '1': HistoryNotes(run); break;
      // H and Q arrive here, having no case of their own.
      default: outcome = YardOutcome::kLeave; break;
    }
    // A break inside the switch would leave only the switch, so the outcome is carried out of it
    // and tested here.
    if (outcome == YardOutcome::kLeave) break;
  }
  // Reached by heading back to town and by being turned away at the daily limit, so both end the
  // visit the same way.
  VisitEnd(run);
}

}  // namespace kw
