#include "module/house/ground_floor.h"

namespace kw {

// The hall and the floor above come with the next rooms; until then the
// living room's passage leads straight back.
Outcome HallMenu(VisitContext&) { return Outcome::Leave(); }

}  // namespace kw
