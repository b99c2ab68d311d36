// The temporary files of whole-file rewrites: ".NAME.<pid>@<host>.<n>.tmp"
// beside the file NAME they replace, and the clean-up of those that a killed
// process left between writing and renaming.
//
// The names of files whose maker is judged by whether its process still runs
// carry the maker's host name as well as its process id: on a board whose
// nodes run on several machines over one shared directory, a process id says
// nothing about a file of another machine, whose files are judged by their
// age alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

class LockClocks;

// A process on a machine, as a file's name records its maker.
struct FileMaker {
  pid_t pid = 0;
  // As HostTag gives it; empty in the names that older runs gave, which
  // carry no host.
  std::string host;
  bool operator==(const FileMaker&) const = default;
};

// This machine's host name as file names carry it: characters that have no
// place in a file name ('/', '@', blanks and controls) become '_', and a
// machine without a name is "_".
std::string HostTag();

// This process on this machine.
FileMaker ThisProcess();

// True while a process of this machine has the id `pid` (one we may not
// signal runs too).
bool ProcessRuns(pid_t pid);

// The temporary file for rewriting `target` (a path), made by `maker` with
// the number `number` (below a million) that tells its tries apart. The form
// with a bare process id gives the name without a host that older runs gave.
std::string TemporaryNameFor(const std::string& target, const FileMaker& maker, uint32_t number);
std::string TemporaryNameFor(const std::string& target, pid_t pid, uint32_t number);

// The lock layer's names beside a lock file (a path): the lock moved aside
// by `maker` to be checked before it is deleted ("NAME.<pid>@<host>.old"),
// and the claim of a take-over (".NAME.take", no maker: judged by age).
std::string LockAsideNameFor(const std::string& lock_path, const FileMaker& maker);
std::string TakeOverClaimNameFor(const std::string& lock_path);
// True for the name (without directory) of a take-over claim.
bool IsTakeOverClaim(std::string_view name);

// The maker of the temporary file named `name` (a file name without
// directory), with or without a host; nullopt for a name not of exactly that
// making. WriterOfTemporary gives its process id alone.
std::optional<FileMaker> MakerOfTemporary(std::string_view name);
std::optional<pid_t> WriterOfTemporary(std::string_view name);

// The maker of the lock moved aside named `name`, with or without a host.
std::optional<FileMaker> MakerOfLockAside(std::string_view name);

// Deletes, in `directory`, the regular files of that naming that are
// leftovers, and the lock layer's "NAME.<pid>@<host>.old" (a lock moved
// aside) and ".NAME.take" (the claim of a take-over); never any other file.
// A file of this machine (or of an older run's naming, without a host) is a
// leftover once its process no longer runs; any file is one once it is
// `stale_ms` old. Ages are judged against `file_system_now_ms`, the file
// system's time now in milliseconds since the epoch, or else against the
// clocks' time in `directory`, read once and only when an age is judged.
// Returns how many it deleted.
int RemoveLeftoverTemporaries(const std::string& directory, int64_t file_system_now_ms,
                              int64_t stale_ms);
int RemoveLeftoverTemporaries(const std::string& directory, LockClocks& clocks, int64_t stale_ms);

}  // namespace kw
