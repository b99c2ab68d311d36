// The soak's invariants, checked after the run from what it left: the
// starting and final files, the lock trace, and the driver's own record of
// every visit and every fault it injected.
//
//   replay     the trace's write/replace/append/delete lines replayed in file
//              order onto the starting files give exactly the final files
//   players    every byte of PLAYER.DAT outside the module's fields as it was
//   database   each entry counts the visit once more than the file held, each
//              save writes back what the entry counted, a deleted database is
//              next written as the backup (or a new day), and at the end one
//              record per visitor with the visits counted since the database
//              last started
//   news       every append one whole entry
//   visit log  every append one whole line, at most one a visit, and one for
//              every visit that ended by itself (not killed, not on a full
//              disk, its lock not taken over)
//   locks      never two holders of one lock (a take-over only from a stopped
//              or dead holder), never a release of a lock another holds,
//              every write under its file's lock, a killed holder's lock
//              taken again within the limit
//   health     exits and signals only as injected, no sanitizer report, no
//              hung visit, no lock file left, no temporary left by a refused
//              write
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/soak/trace.h"

namespace kw::soak {

enum class FaultKind {
  kKill,       // SIGKILL at a random moment
  kStop,       // SIGSTOP ... SIGCONT (a probe of a lock hold, or five seconds)
  kHangUp,     // the caller's side closed mid-screen
  kTerminate,  // SIGTERM
  kHangUpSignal,  // SIGHUP
  kFileSize,   // RLIMIT_FSIZE 0 from the start: every write fails with EFBIG
};

struct Fault {
  FaultKind kind;
  pid_t pid = 0;
  int64_t ns = 0;
  int64_t end_ns = 0;  // kStop: when SIGCONT was sent
};

struct Visit {
  pid_t pid = 0;
  int node = 0;
  int player = 0;  // record number in PLAYER.DAT
  int64_t start_ns = 0;
  int64_t end_ns = 0;
  int wait_status = 0;
  bool hung = false;           // the driver had to end it
  bool entry_on_screen = false;  // the screen showed the visit past the entry
  bool follows_kill = false;   // the first visit of the player after a SIGKILL
  std::string screen_tail;     // the last visible text (for reports)
  std::string errors;          // the node's standard error
};

struct SoakFiles {
  std::string player_file, database, backup, news;
  // The shared data files (the ones above and the database's date file):
  // their bytes, or nullopt when absent. Trace lines of other files (a
  // node's own hand-off file) are left out.
  std::map<std::string, std::optional<std::string>> start, final;
};

struct SoakRun {
  SoakFiles files;
  std::vector<std::string> real_names;  // by player record number
  std::vector<Visit> visits;
  std::vector<Fault> faults;
  std::vector<std::string> leftover_locks;
  std::vector<std::string> leftover_temporaries;  // of nodes on a full disk
  int64_t recovery_limit_ms = 3200;
  std::string visit_log;  // the visit log's path; empty: the run kept none
};

struct Figure {
  std::string key;
  double value;
  std::string unit;
};

struct SoakReport {
  // One line per invariant: its name, and how many cases it checked.
  std::vector<std::string> summary;
  std::vector<std::string> failures;  // the first ones of each area, in full
  size_t failure_count = 0;          // all of them
  std::vector<Figure> figures;
};

// `trace` is read line by line, once: a long run's trace is far larger than
// anything the checker keeps.
SoakReport CheckSoak(const SoakRun& run, std::istream& trace);

// The whole picture as printed: summary, failures, figures.
std::string FormatReport(const SoakReport& report);

// Holds ordered by length, p-th percentile (0..100): nearest rank.
double Percentile(std::vector<double> values, double p);

}  // namespace kw::soak
