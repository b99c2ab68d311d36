#include "platform/ascii.h"
#include "visitors/database.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "console/text.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/temporary_files.h"
#include "visitors/data_files.h"

namespace kw {

namespace {

// The visitor's record on its first visit of the day: `record` (empty, or the
// gains of one held in memory) under the visitor's names and number.
VisitorRecord NewRecordFor(const VisitorIdentity& visitor, VisitorRecord record = {}) {
  record.RealName = Cut(visitor.RealName, kRealNameCapacity);
  record.LordName = Cut(visitor.Name, kLordNameCapacity);
  record.PlayerNumber = PlayerNumberField(visitor.record_number);
  record.VisitsToday = 1;
  return record;
}

// The database's bytes with `record` laid at `record_number`, as the file is
// after WriteRecord.
void LayRecord(std::string& bytes, int64_t record_number, const VisitorRecord& record) {
  size_t at = static_cast<size_t>(record_number) * kVisitorRecordSize;
  if (bytes.size() < at + kVisitorRecordSize) bytes.resize(at + kVisitorRecordSize, '\0');
  bytes.replace(at, kVisitorRecordSize, EncodeVisitorRecord(record));
}

// Finds the visitor's record (or appends a new one), counts the visit and
// notes what changed since the last visit today.
std::vector<VisitorNotice> CountVisit(const std::vector<VisitorRecord>& records,
                                      const VisitorIdentity& visitor, VisitorState& state) {
  std::vector<VisitorNotice> notices;
  for (size_t number = 0; number < records.size(); ++number) {
    if (records[number].RealName != Cut(visitor.RealName, kRealNameCapacity)) continue;
    state.record_number = static_cast<int64_t>(number);
    state.record = records[number];
    VisitorRecord& record = state.record;
    // The count saturates: wrapping to 0 would reopen the daily limit.
    if (record.VisitsToday < 255) ++record.VisitsToday;
    std::string name = Cut(visitor.Name, kLordNameCapacity);
    if (UpperAscii(record.LordName) != UpperAscii(name)) {
      record.LordName = name;
      notices.push_back({VisitorNoticeKind::kLordNameChanged, record.LordName});
    }
    if (record.PlayerNumber != PlayerNumberField(visitor.record_number)) {
      record.PlayerNumber = PlayerNumberField(visitor.record_number);
      notices.push_back({VisitorNoticeKind::kPlayerNumberChanged,
                         NumText(static_cast<int32_t>(visitor.record_number))});
    }
    return notices;
  }
  state.record = NewRecordFor(visitor);
  state.record_number = static_cast<int64_t>(records.size());
  return notices;
}

void WriteDate(Clock& clock, const std::string& day_stamp, const DatabaseDate& date,
               HeldLock& database_lock) {
  HeldLock lock = LockFile(day_stamp, clock, {&database_lock});
  WriteFileAtomic(lock, day_stamp, EncodeDatabaseDate(date));
  UnlockFile(lock);
}

// Replaces the backup with `staged`, the database as it is now. The rewrite
// goes through a temporary file and rename, so there is never a moment without
// a backup, nor a half-written one. The copy is made and put in place under
// the database's lock, so backups follow one another in the order of the
// database's holders; the caller flushes it once the locks are let go, so no
// lock waits for the disk. A node stopped long enough to lose the database's
// lock does not put its stale copy over the backup the new holder is about to
// write: the rename checks both locks.
void PutBackupInPlace(Clock& clock, StagedFile& staged, const std::string& backup,
                      HeldLock& database_lock) {
  HeldLock lock = LockFile(backup, clock, {&database_lock});
  staged.PutInPlace(lock, database_lock);
  UnlockFile(lock);
}

// Where the record goes back: its own number, unless the database has been
// started again meanwhile (a new day begun by another node, a database rebuilt
// from the backup), in which case the number may belong to another player.
// Then it is the player's record found by name, or a new one at the end.
int64_t RecordNumberToSave(const std::vector<VisitorRecord>& records, const VisitorState& state) {
  auto holds_player = [&](size_t number) {
    return records[number].RealName == state.record.RealName;
  };
  size_t own = static_cast<size_t>(state.record_number);
  if (own < records.size() && holds_player(own)) return state.record_number;
  for (size_t number = 0; number < records.size(); ++number)
    if (holds_player(number)) return static_cast<int64_t>(number);
  return static_cast<int64_t>(records.size());
}

// A date the file can hold for today's database: a real calendar date, and no
// later than tomorrow (a clock set back by a day). Anything else is garbage
// that, kept, would hold off every new day until that date came round.
bool PlausibleDatabaseDate(const DatabaseDate& stored, const DatabaseDate& today) {
  using namespace std::chrono;
  auto date_of = [](const DatabaseDate& date) {
    // chrono's year keeps 16 bits and its month and day 8: a stored number
    // beyond them would wrap round into a real date, so it makes none.
    if (date.year > 32767 || date.month > 12 || date.day > 31) return year_month_day{};
    return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                          day{static_cast<unsigned>(date.day)}};
  };
  year_month_day stored_date = date_of(stored), today_date = date_of(today);
  if (!today_date.ok()) return true;  // nothing to judge by
  if (!stored_date.ok()) return false;
  return sys_days{stored_date} <= sys_days{today_date} + days{1};
}

}  // namespace

VisitorFiles VisitorFilesIn(const std::string& program_dir) {
  return {JoinPath(program_dir, kVisitorDatabaseName), JoinPath(program_dir, kDayStampName),
          JoinPath(program_dir, kBackupName)};
}

int RemoveLeftoverLocks(const std::string& program_dir, LockTrace* trace) {
  return RemoveStaleLocks(program_dir, kModuleLockNames, trace);
}

int RemoveLeftoverTemporaries(const std::string& directory) {
  LockClocks clocks;
  return RemoveLeftoverTemporaries(directory, clocks, kStaleLockMs);
}

DatabaseDate TodayOf(const CalendarTime& now) { return {now.year, now.month, now.day}; }

void DayCheck(Clock& clock, const VisitorFiles& files, VisitorState& state,
              HeldLock& database_lock) {
  DatabaseDate today = TodayOf(clock.Now());
  DatabaseDate stored = today;
  // A date file that is there but holds no whole date (cut short, emptied)
  // says nothing of the database's day: it is as corrupt as garbage, and
  // keeping the database could carry yesterday's visits into today.
  bool cut_short = false;
  state.database_exists = FileThere(files.database);
  {
    HeldLock lock = LockFile(files.day_stamp, clock, {&database_lock});
    std::optional<std::string> bytes = ReadWholeFile(files.day_stamp);
    // A missing date file beside a database becomes today's. Without a
    // database the new day below writes it.
    if (!bytes) {
      if (state.database_exists)
        WriteFileAtomic(lock, files.day_stamp, EncodeDatabaseDate(today));
    } else if (bytes->size() < kDatabaseDateSize) {
      cut_short = true;
    } else {
      stored = DecodeDatabaseDate(*bytes);
    }
    UnlockFile(lock);
  }
  state.database_date = stored;
  if (!state.database_exists) {
    NewDay(clock, files, state, database_lock);
    return;
  }
  // Compared as whole dates: a clock set back into yesterday never empties
  // today's database.
  if (cut_short || stored < today || !PlausibleDatabaseDate(stored, today))
    NewDay(clock, files, state, database_lock);
}

void NewDay(Clock& clock, const VisitorFiles& files, VisitorState& state,
            HeldLock& database_lock) {
  state.database_date = TodayOf(clock.Now());
  // The entry that follows writes the day's first record into the empty file.
  WriteFileAtomic(database_lock, files.database, "");
  WriteDate(clock, files.day_stamp, state.database_date, database_lock);
  state.database_exists = false;
}

std::vector<VisitorNotice> EnterVisitor(Clock& clock, const VisitorFiles& files,
                                        const VisitorIdentity& visitor, VisitorState& state) {
  std::vector<VisitorNotice> notices;
  std::optional<StagedFile> backup;
  {
    // The day check, the search and the append are one step under the
    // database's lock: two nodes entering at once never take the same record
    // number, and a new day never empties a record just appended.
    HeldLock lock = LockFile(files.database, clock);
    DayCheck(clock, files, state, lock);
    std::string bytes;
    // The file is there when read, or when the new day has just made it empty.
    bool there = !state.database_exists;
    if (state.database_exists) {
      std::optional<std::string> content = ReadWholeFile(files.database);
      there = content.has_value();
      if (content) bytes = std::move(*content);
    }
    notices = CountVisit(DecodeVisitorRecords(bytes), visitor, state);
    if (there) {
      // In place, the day's first record into the empty file too.
      WriteRecord(lock, files.database, state.record_number, EncodeVisitorRecord(state.record));
      LayRecord(bytes, state.record_number, state.record);
    } else {
      state.record_number = 0;
      LayRecord(bytes, 0, state.record);
      WriteFileAtomic(lock, files.database, bytes);
    }
    state.database_exists = true;
    backup.emplace(files.backup, bytes);
    PutBackupInPlace(clock, *backup, files.backup, lock);
    UnlockFile(lock);
  }
  backup->Flush();
  return notices;
}

std::vector<VisitorNotice> SaveVisitorRecord(Clock& clock, const VisitorFiles& files,
                                             const VisitorIdentity& visitor, VisitorState& state) {
  {
    HeldLock lock = LockFile(files.database, clock);
    // Read first: a database that is there needs no other look.
    std::optional<std::string> content = ReadWholeFile(files.database);
    if (content || FileThere(files.database)) {
      state.record_number =
          RecordNumberToSave(DecodeVisitorRecords(content ? *content : ""), state);
      WriteRecord(lock, files.database, state.record_number, EncodeVisitorRecord(state.record));
      UnlockFile(lock);
      return {};
    }
    UnlockFile(lock);
  }
  if (RestoreDatabase(clock, files)) return {{VisitorNoticeKind::kRestoredFromBackup, ""}};
  CreateDatabase(clock, files, visitor, state);
  return {{VisitorNoticeKind::kRecreatedAlone, ""}};
}

bool RestoreDatabase(Clock& clock, const VisitorFiles& files) {
  {
    HeldLock database_lock = LockFile(files.database, clock);
    HeldLock backup_lock = LockFile(files.backup, clock, {&database_lock});
    // Another node may have rebuilt it meanwhile; that one is not replaced.
    if (!FileThere(files.database)) {
      std::optional<std::string> backup = ReadWholeFile(files.backup);
      if (backup) WriteFileAtomic(database_lock, files.database, *backup);
    }
    UnlockFile(backup_lock);
    UnlockFile(database_lock);
  }
  return FileThere(files.database);
}

void CreateDatabase(Clock& clock, const VisitorFiles& files, const VisitorIdentity& visitor,
                    VisitorState& state) {
  state.record = NewRecordFor(visitor, state.record);
  HeldLock lock = LockFile(files.database, clock);
  // A database another node created meanwhile keeps its records; ours is
  // added after them.
  std::optional<std::string> content = ReadWholeFile(files.database);
  if (content && !content->empty()) {
    state.record_number = static_cast<int64_t>(content->size() / kVisitorRecordSize);
    WriteRecord(lock, files.database, state.record_number, EncodeVisitorRecord(state.record));
  } else {
    state.record_number = 0;
    WriteFileAtomic(lock, files.database, EncodeVisitorRecord(state.record));
  }
  state.database_exists = true;
  UnlockFile(lock);
}

std::vector<VisitorRecord> ReadAllVisitorRecords(Clock& clock, const std::string& database) {
  HeldLock lock = LockFile(database, clock);
  std::optional<std::string> content = ReadWholeFile(database);
  UnlockFile(lock);
  if (!content) return {};
  return DecodeVisitorRecords(*content);
}

}  // namespace kw
