// The six reward operations: each raises one 16-bit stat of the host record
// towards 32000, adds what it gave to the visitor record's running total, and
// tells the player.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "host/host_record.h"
#include "visitors/visitor_record.h"

namespace kw {

// GainForestFights, GainGems, GainDefense, GainMaxHitPoints, GainStrength,
// GainCharm.
enum class Reward { kForestFights, kGems, kDefense, kMaxHitPoints, kStrength, kCharm };

// Gives up to `amount` of the reward's stat; returns what was given (negative
// only when the stat stood above 32000).
int64_t GiveReward(Reward reward, int64_t amount, HostPlayerRecord& player, VisitorRecord& visitor,
                   Console& console);

}  // namespace kw
