// The visitor database: today's KELWPLAY.DAT, its date file KELWTIME.DAT and
// its backup KELWBACK.DAT.
//
// Every read and write of these files happens under their lock files, and a
// visitor's entry (day check, find or append, backup) runs whole under the
// database's lock, so nodes entering at the same moment each get their own
// record and nobody's record is overwritten. The database writes nothing on
// a screen: what the player is to be told comes back as notices, which the
// caller shows (visitors/notices.h) once every lock is released, so no node
// waits on ours while the player reads or a pause runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/lock.h"
#include "visitors/visitor_record.h"

namespace kw {

// Where the database's files are.
struct VisitorFiles {
  std::string database;   // KELWPLAY.DAT in the program directory
  std::string day_stamp;  // KELWTIME.DAT in the program directory
  std::string backup;     // KELWBACK.DAT in the module directory
};
// All three in the module's directory (`program_dir`, ending in a
// separator). The configured IGM path names the same directory ignoring
// case, but only the running directory's own spelling is sure to exist.
VisitorFiles VisitorFilesIn(const std::string& program_dir);

// Who is visiting, from the host game's record.
struct VisitorIdentity {
  std::string RealName;  // the user name: the record's key
  std::string Name;      // the name in the game
  int64_t record_number = 0;  // the player's record number in PLAYER.DAT
};

// The visitor database's state for one run.
struct VisitorState {
  VisitorRecord record;
  // Record number in KELWPLAY.DAT; not cut to 8 bits, so a 257th visitor of a
  // day gets record 256.
  int64_t record_number = 0;
  bool database_exists = false;
  DatabaseDate database_date;
};

// The lock files that the clean-up looks for in the program directory.
inline constexpr const char* kModuleLockNames[] = {
    "KELWPLAY.DAX", "KELWTIME.DAX", "KELWICK4.DAX", "KELWEDIT.CFX",
    "KELWHIST.TXX", "KELW-USE.TXX", "KELWBACK.DAX", "KELWVLOG.TXX",
};

// Deletes the module's lock files left behind by a stopped program: only those
// older than the stale limit, never one that another node holds right now.
// Returns how many it deleted.
int RemoveLeftoverLocks(const std::string& program_dir, LockTrace* trace);

// Deletes the temporary files that whole-file rewrites of a killed program
// left in `directory`: those of this machine whose process has gone, and any
// older than the stale limit by the file system's clock. Returns how many it
// deleted.
int RemoveLeftoverTemporaries(const std::string& directory);

// The date as KELWTIME.DAT stores it.
DatabaseDate TodayOf(const CalendarTime& now);

// The first step of EnterVisitor; call it holding the database's lock. Reads
// (or creates) KELWTIME.DAT and starts a new day when today is later than the
// stored date (a clock set back by a day starts none), or when the stored date
// is no calendar date or lies more than a day ahead.
void DayCheck(Clock& clock, const VisitorFiles& files, VisitorState& state,
              HeldLock& database_lock);
// Empties the database and stores today's date; call it holding the
// database's lock.
void NewDay(Clock& clock, const VisitorFiles& files, VisitorState& state,
            HeldLock& database_lock);

// What the database has to tell the player.
enum class VisitorNoticeKind {
  kLordNameChanged,      // detail: the name in the game now kept
  kPlayerNumberChanged,  // detail: the player number now kept
  kRestoredFromBackup,   // the database had gone and was rebuilt from the backup
  kRecreatedAlone,       // no backup either: a database of this player alone
};
struct VisitorNotice {
  VisitorNoticeKind kind;
  std::string detail;
  bool operator==(const VisitorNotice&) const = default;
};

// At the start of a visit: the day check, the player's record found by
// RealName (case counts) or appended, its visit counted and written, and the
// backup refreshed. Returns the notices of a changed name or player number.
[[nodiscard]] std::vector<VisitorNotice> EnterVisitor(Clock& clock, const VisitorFiles& files,
                                                      const VisitorIdentity& visitor,
                                                      VisitorState& state);

// Writes the in-memory record back at its number; when the database has gone,
// rebuilds it from the backup (or, failing that, creates one holding this
// player alone), does not write the record and returns the notice of which.
[[nodiscard]] std::vector<VisitorNotice> SaveVisitorRecord(Clock& clock, const VisitorFiles& files,
                                                           const VisitorIdentity& visitor,
                                                           VisitorState& state);
// The two recoveries of SaveVisitorRecord. RestoreDatabase is true when the
// database is there afterwards; CreateDatabase makes one holding this player
// (after the records of a database another node made meanwhile).
bool RestoreDatabase(Clock& clock, const VisitorFiles& files);
void CreateDatabase(Clock& clock, const VisitorFiles& files, const VisitorIdentity& visitor,
                    VisitorState& state);

// Every record of the database, read under its lock; empty when it is missing.
std::vector<VisitorRecord> ReadAllVisitorRecords(Clock& clock, const std::string& database);

}  // namespace kw
