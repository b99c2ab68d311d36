// The temporary files of whole-file rewrites: ".NAME.<pid>.<n>.tmp" beside the
// file NAME they replace, and the clean-up of those that a killed process
// left between writing and renaming.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The temporary file for rewriting `target` (a path), made by process `pid`
// with the number `number` (below a million) that tells its tries apart.
std::string TemporaryNameFor(const std::string& target, pid_t pid, uint32_t number);

// The lock layer's names beside a lock file (a path): the lock moved aside
// by process `pid` to be checked before it is deleted ("NAME.<pid>.old"),
// and the claim of a take-over (".NAME.take").
std::string LockAsideNameFor(const std::string& lock_path, pid_t pid);
std::string TakeOverClaimNameFor(const std::string& lock_path);

// The process that made the temporary file named `name` (a file name without
// directory); nullopt for a name not of exactly that making.
std::optional<pid_t> WriterOfTemporary(std::string_view name);

// Deletes, in `directory`, the regular files of that naming whose process no
// longer runs or whose last change lies `stale_ms` or more before
// `now_realtime_ms` (wall-clock milliseconds since the epoch); so too the lock
// layer's "NAME.<pid>.old" (a lock moved aside) and ".NAME.take" (the claim
// of a take-over, by its age alone); never any other file. Returns how many
// it deleted.
int RemoveLeftoverTemporaries(const std::string& directory, int64_t now_realtime_ms,
                              int64_t stale_ms);

}  // namespace kw
