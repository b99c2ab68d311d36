// Events met on the way out of a normal end of a visit: a horse in a meadow
// and orphans on the porch; and the forest fights a new horse brings, from
// the meadow or from the closet's fairies.
#pragma once

namespace kw {

struct VisitContext;

// For a player without a horse: one departure in four finds one.
void MeadowHorseEvent(VisitContext& visit);
// For a player with fewer than 32,000 children: one orphan one time in five,
// two another time in five, until 100 are adopted in a day.
void PorchOrphanEvent(VisitContext& visit);
// A quarter more forest fights (rounded) for a player with more than 3.
void HorseForestFights(VisitContext& visit);

}  // namespace kw
