// The editor's reads and writes of KELWPLAY.DAT: each takes the database's
// lock around one record access and releases it before anything waits for
// the sysop, so the module on other nodes is held up for one read or write.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/editor_run.h"

namespace kw::editor {

// Thrown when the database holds no whole record, at start or because
// another node emptied it; the run ends with its message.
struct DatabaseHoldsNoRecord {};

// Records in the database (a partial record at the end does not count); 1
// when the database is missing.
int64_t CountRecords(EditorRun& run);
// The record at CurrentIndex into the edited record. When the database has
// shrunk below it meanwhile, record 0 is shown instead. Throws
// DatabaseHoldsNoRecord when it has none.
void LoadCurrent(EditorRun& run);
// The record at `index` into the search buffer; false when there is no such
// record (any more).
bool LoadForSearch(EditorRun& run, int64_t index);

enum class SaveResult { kWritten, kRecordChanged };
// Writes the edited record at CurrentIndex, but only while that place still
// holds the player it was loaded as: after a new day started on another
// node it may hold somebody else, or nothing. Then nothing is written.
SaveResult WriteCurrent(EditorRun& run);
// WriteCurrent; when the record has changed hands, tells the sysop, reloads
// and redraws the record screen. True when the record was written.
bool SaveCurrent(EditorRun& run);

}  // namespace kw::editor
