#include "module/front_yard.h"

#include <string>

#include "module/run.h"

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

}  // namespace kw
