// Departure events met on the way out of a normal end of a visit: a horse in
// a meadow and orphans on the porch. They come with the rooms of the house;
// until then both leave the records alone.
#pragma once

namespace kw {

struct VisitContext;

void MeadowHorseEvent(VisitContext& visit);
void PorchOrphanEvent(VisitContext& visit);

}  // namespace kw
