// Repair of out-of-range stats in the host's player record, in two passes:
// negative values first, then values above fixed limits. Each repair tells
// the player; the record is written back only when something was repaired,
// and a record with nothing wrong gives no output at all.
#pragma once

#include "console/console.h"
#include "host/host_record.h"
#include "platform/clock.h"

namespace kw {

// Both return the number of repairs made.
int RepairNegativeStats(HostState& host, Console& console, Clock& clock);
int RepairOverRangeStats(HostState& host, Console& console, Clock& clock);

}  // namespace kw
