// The named places a choice can lead into.
#include "module/house/foyer.h"
#include "module/house/room.h"

namespace kw {

Outcome EnterPlace(Place place, VisitContext& visit) {
  switch (place) {
    case Place::kFoyer: return FoyerMenu(visit);
  }
  return Outcome::Leave();
}

}  // namespace kw
