// The places of the house's ground floor, one file each. The foyer, the
// living room and the kitchen are rooms (house/room.h); the coat rack,
// the couch, the wall and the kitchen's dishes are the events their choices
// run.
//
//   foyer.cpp           FoyerMenu: the first room inside
//   living_room.cpp     LivingRoomMenu: the hub, saved after every choice
//   couch_cushions.cpp  the cushion choice and CouchCushions
//   trades.cpp          CoatRack and WallWeapons: one armour and one weapon
//                       trade a day, one flow with a row per kind
//   kitchen.cpp         KitchenMenu with the glass, the plate and the saucer
// The hall beyond the living room begins the upper floor (upper_floor.h).
#pragma once

#include "house/room.h"

namespace kw {

struct VisitorRecord;

// Returns to the front yard; leaving sets BeenInside.
Outcome FoyerMenu(VisitContext& visit);
// Untouched when the coat rack was looked at today.
Outcome CoatRack(VisitContext& visit);

// Returns to the foyer.
Outcome LivingRoomMenu(VisitContext& visit);
// Untouched when the couch was searched today and no second chance is due.
Outcome MoveCushions(VisitContext& visit);
enum class Cushion { kNothing = 0, kOld = 1, kStained = 2, kLumpy = 3 };
void CouchCushions(VisitContext& visit, Cushion cushion);
// Untouched when the wall was looked at today.
Outcome WallWeapons(VisitContext& visit);

// Returns to the living room.
Outcome KitchenMenu(VisitContext& visit);
// All three of the kitchen's events used today.
bool KitchenClosed(const VisitorRecord& visitor);

}  // namespace kw
