// The visit log, KELWVLOG.TXT in the module directory: one line per visit,
// appended under the file's lock at the end of the run, for the sysop to
// read with the usual tools (tail, grep, awk).
//
// The log is kept while its file is there: a sysop turns it on by making an
// empty file and off by removing it, for every node at once, with no change
// to a settings file that other programs read. Once a line would take it past its
// size limit, the file moves to KELWVLOG.TXT.1 (dropping an older one) and
// starts anew, so the two never hold much more than twice the limit.
//
// The append is a plain write under the lock, never flushed to the disk: the
// lock is shared by every node, and a lost line in a system crash costs
// nothing the records do not hold.
//
//   VisitEndedBy, EndingWord   how a visit ended, and its word in the line
//   VisitGains                 what the visit changed in the visitor record
//   VisitLogLine               the line
//   AppendToVisitLog           the append, with the rotation
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "visitors/visitor_record.h"

namespace kw {

enum class VisitEndedBy {
  kNormal,         // back to town
  kHurried,        // fled the house with the exit key
  kRefused,        // over the daily limit, or the module has no settings
  kTime,           // the caller's time ran out, or the sysop's F8 took it
  kInactivity,     // no key for longer than the inactivity limit
  kHangUp,         // the caller's connection was lost
  kSysop,          // the sysop's F10
  kSignal,         // SIGTERM or SIGHUP from the board
  kFileError,      // the run ended on an I/O error report
  kInternalError,  // an error no part of the program expected
};

// The ending's word in the log: "normal", "hurried", "refused", "time",
// "inactivity", "hang-up", "sysop", "signal", "file-error", "internal-error".
std::string_view EndingWord(VisitEndedBy ended_by);

// A running total of the visitor record that the visit changed: its key in
// the log and the change.
struct VisitGain {
  std::string_view key;
  int64_t change;
};
// The totals that differ between the record at the visit's entry and now, in
// a fixed order: gold, gems, exp, hp, maxhp, str, def, charm, fights, kids,
// skill, skilluse.
std::vector<VisitGain> VisitGains(const VisitorRecord& at_entry, const VisitorRecord& now);

struct VisitLogEntry {
  CalendarTime time;
  int node = 0;
  std::string name;  // the player's name in the game, code page 437
  int64_t record_number = 0;
  int minutes = 0;
  VisitEndedBy ended_by = VisitEndedBy::kNormal;
  std::vector<VisitGain> gains;
};

// The line, UTF-8, ended by LF:
//   2027-01-02 06:10:00 node=1 player=3 name="Gareth" minutes=12 ended=normal gold=+500 kids=+1
// The name is in double quotes, with '"' and '\' escaped by a backslash and
// control bytes shown as '?', so a line is always one line.
std::string VisitLogLine(const VisitLogEntry& entry);

inline constexpr int64_t kVisitLogRotateBytes = 1024 * 1024;

// Appends `line` to the log in `module_dir` (ending in a separator) when the
// log's file is there, rotating it first when the line would take it past
// `rotate_at_bytes`. True when the line was written. Throws FatalIoError.
bool AppendToVisitLog(const std::string& module_dir, std::string_view line, Clock& clock,
                      int64_t rotate_at_bytes = kVisitLogRotateBytes);

}  // namespace kw
