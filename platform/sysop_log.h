// The sysop's messages as a board's log takes them: standard error, when no
// terminal shows the local screen, gets plain UTF-8 lines (pure).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The message as whole lines of plain UTF-8 text, each ending in '\n' (""
// when nothing is left): code page 437 bytes become their characters, a
// UTF-8 sequence already there (a path as the file system holds it) stays
// (so do the rare code page 437 pairs that form one, such as "═╗"),
// ANSI escape sequences (colours), bells and other control bytes are
// dropped, a tab reads as a blank, and a line end inside the message starts
// a new line.
std::string LogLines(std::string_view message);

// A dialog's title and text as the lines of a log: its "|" line breaks
// become separate lines (blank ones left out), the title and a colon before
// the first, blanks around each taken off.
std::vector<std::string> DialogTextLines(std::string_view title, std::string_view text);

}  // namespace kw
