// The editor's reads and writes of KELWPLAY.DAT: each takes the database's
// lock around one record access and releases it before anything waits for
// the sysop, so the module on other nodes is held up for one read or write.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/editor_run.h"

namespace kw::editor {

// Thrown when the database holds no whole record, at start or because
// another node emptied it; the run ends with its message.
struct DatabaseHoldsNoRecord {};

// The most records the editor pages through: record numbers are shown and
// counted as 32-bit numbers. A larger database is refused at start.
inline constexpr int64_t kMostRecords = INT32_MAX;

// Records in the database (a partial record at the end does not count); 1
// when the database is missing.
int64_t CountRecords(EditorRun& run);
// The record at CurrentIndex into the edited record. When the database has
// shrunk below it meanwhile, record 0 is shown instead. Throws
// DatabaseHoldsNoRecord when it has none.
void LoadCurrent(EditorRun& run);
// The search reads the database in batches, each under one hold of the
// lock: at most kSearchBatchRecords records and for no longer than
// kSearchBatchMs on the clock (checked after every kSearchReadRecords), so
// a node that wants the lock meanwhile waits a few milliseconds at most and
// the search takes the lock once per batch rather than once per record.
inline constexpr int64_t kSearchReadRecords = 256;
inline constexpr int64_t kSearchBatchRecords = 2048;
inline constexpr int64_t kSearchBatchMs = 5;

struct SearchBatch {
  int64_t first = 0;         // number of the first record read
  int64_t records_held = 0;  // the database's count when the batch was read
  std::string bytes;         // whole records from `first` on; empty past the end
};
// The next batch of records from `first` on.
SearchBatch ReadSearchBatch(EditorRun& run, int64_t first);

enum class SaveResult { kWritten, kRecordChanged };
// Writes the edited record at CurrentIndex, but only while that place still
// holds the player it was loaded as: after a new day started on another
// node it may hold somebody else, or nothing. Then nothing is written.
SaveResult WriteCurrent(EditorRun& run);
// WriteCurrent; when the record has changed hands, tells the sysop, reloads
// and redraws the record screen. True when the record was written.
bool SaveCurrent(EditorRun& run);

}  // namespace kw::editor
