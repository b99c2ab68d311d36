// The lock trace the nodes write (KELWICK_TRACE), read back: one event a
// line, "<pid> <monotonic ns> <kind> <fields...>", byte strings in lowercase
// hex.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock_trace.h"  // TraceHex, the writer's encoding

namespace kw::soak {

// Trace times are CLOCK_MONOTONIC nanoseconds.
inline constexpr int64_t kNsPerMs = 1000000;

enum class TraceKind { kTake, kRelease, kTakeover, kLost, kWrite, kReplace, kAppend, kDelete };

struct TraceEvent {
  pid_t pid = 0;
  int64_t ns = 0;
  TraceKind kind = TraceKind::kTake;
  std::string path;    // the lock for take/release/takeover/lost, else the data file
  std::string file;    // lost: the data file whose write was refused
  int64_t offset = 0;  // write
  std::string bytes;   // write, replace, append (decoded)
};

// One line without its line end; nullopt when it is not a whole event.
std::optional<TraceEvent> ParseTraceLine(std::string_view line);

// The line the driver writes for a data file it deletes.
std::string DeleteLine(pid_t pid, int64_t ns, const std::string& file);

// The lock file of a data file as the nodes name it: its last character 'X'.
std::string LockOf(const std::string& file);

}  // namespace kw::soak
