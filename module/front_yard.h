// The front yard: the module's own main menu, the first place of a visit and
// the place every exploration of the house returns to.
//
//   VersionScreen   shown once per visit, before the menu
//   FrontYardMenu   the menu loop; every way out ends in VisitEnd
//   SignScreen      the credits on the sign in the yard
#pragma once

#include <string_view>

#include "console/console.h"

namespace kw {

struct Run;

inline constexpr const char* kDisplayName = "Kelwick's House";
inline constexpr const char* kReleaseDate = "August 31th, 2007.";

void VersionScreen(Console& console);
void SignScreen(Console& console, std::string_view title);

// Never returns: ends the visit through VisitEnd (which ends the program).
[[noreturn]] void FrontYardMenu(Run& run);

// The foyer is built with the rooms of the house; until then it is left at
// once, which still counts as having been inside.
void FoyerMenu(Run& run);

}  // namespace kw
