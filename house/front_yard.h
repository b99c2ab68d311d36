// The front yard: the module's own main menu, the first place of a visit and
// the place every exploration of the house returns to.
//
//   VersionScreen   shown once per visit, before the menu
//   FrontYardMenu   the menu loop; every way out ends the visit
//   SignScreen      the credits on the sign in the yard
#pragma once

#include <string_view>

#include "console/console.h"
#include "house/room.h"
#include "visit/version.h"

namespace kw {

void VersionScreen(Console& console);
void SignScreen(Console& console, std::string_view title);

// The front yard's table (for its tests).
const Room& FrontYardRoom();

// Runs the front yard until the visit is to end; returns how it ends.
VisitEnding FrontYardMenu(VisitContext& visit);

}  // namespace kw
