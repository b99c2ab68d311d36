// The named places a choice can lead into.
#include "module/house/ground_floor.h"
#include "module/house/room.h"
#include "module/house/upper_floor.h"

namespace kw {

Outcome EnterPlace(Place place, VisitContext& visit) {
  switch (place) {
    case Place::kFoyer: return FoyerMenu(visit);
    case Place::kLivingRoom: return LivingRoomMenu(visit);
    case Place::kKitchen: return KitchenMenu(visit);
    case Place::kHall: return HallMenu(visit);
    case Place::kKelwickRoom: return KelwickRoomMenu(visit);
  }
  return Outcome::Leave();
}

}  // namespace kw
