// The foyer, the first room inside the house. It is built with the rooms of
// the house; until then it is left at once, which still counts as having
// been inside.
#pragma once

#include "module/house/room.h"

namespace kw {

Outcome FoyerMenu(VisitContext& visit);

}  // namespace kw
