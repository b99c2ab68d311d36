#include "module/house/foyer.h"

#include "module/visit.h"

namespace kw {

Outcome FoyerMenu(VisitContext& visit) {
  visit.state.BeenInside = true;
  return Outcome::Leave();
}

}  // namespace kw
