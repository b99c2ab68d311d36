/*
 * Defines two events that return at once, leaving the run unchanged.
 */
#include "module/departure.h"

namespace kw {

void MeadowHorseEvent(Run&) {}
void PorchOrphanEvent(Run&) {}

}  // namespace kw
