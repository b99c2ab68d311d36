#include "module/house/departure.h"

namespace kw {

void MeadowHorseEvent(VisitContext&) {}
void PorchOrphanEvent(VisitContext&) {}

}  // namespace kw
