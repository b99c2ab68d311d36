// The places of the house's upper floor, one file each. The hall and
// Kelwick's room are rooms (house/room.h); the attic, the bed, the
// books, the closet and the fairies' wishes are the events their choices run.
//
//   hall.cpp            HallMenu: the stairs, Kelwick's door, back down
//   attic.cpp           AtticVisit: Kelwick's mother and the nine remarks
//   kelwick_room.cpp    KelwickRoomMenu with the bed, the books, the closet
//   closet_fairies.cpp  ClosetFairies: the wish list and the six wishes
//   fairy_gifts.cpp     FairyWisdom, FairyHorse and FairyChildren
#pragma once

#include <cstdint>

#include "house/room.h"

namespace kw {

// The most experience the fairies' wisdom may give a player in a day.
inline constexpr int32_t kWisdomDailyCap = 500000000;

// Returns to the living room, or ends the visit when the player flees.
Outcome HallMenu(VisitContext& visit);
// Untouched when the attic was visited today; ends the visit on X.
Outcome AtticVisit(VisitContext& visit);

// Returns to the hall, or ends the visit when the player flees.
Outcome KelwickRoomMenu(VisitContext& visit);
// The fairies released from the closet; returns whether a wish was granted
// (the fairy may fly off first).
bool ClosetFairies(VisitContext& visit);

// The wishes that need more than a few lines.
void FairyWisdomWish(VisitContext& visit);
// Adds `amount` (negative: a punishment) to the experience within the caps.
void FairyWisdom(VisitContext& visit, int32_t amount);
void FairyHorse(VisitContext& visit);
void FairyChildren(VisitContext& visit);

}  // namespace kw
