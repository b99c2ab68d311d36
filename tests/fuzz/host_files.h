// A host game directory in the scratch directory: a PLAYER.DAT of a few
// records, for the readers of the hand-off file and the player records.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "host/host_record.h"

namespace kw::fuzz {

inline constexpr int kPlayerRecords = 3;

// Record n: a player named "Player n" (real name "Caller n"), married to
// the next one, the last one to nobody.
inline std::string PlayerFileBytes() {
  std::string bytes;
  for (int number = 0; number < kPlayerRecords; ++number) {
    HostPlayerRecord record;
    record.Name = "Player " + std::to_string(number);
    record.RealName = "Caller " + std::to_string(number);
    record.MarriedTo = static_cast<int16_t>(number + 1 < kPlayerRecords ? number + 1 : -1);
    const HostRecordBytes raw = EncodeHostRecord(record);
    bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  return bytes;
}

}  // namespace kw::fuzz
