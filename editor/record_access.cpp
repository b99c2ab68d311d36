#include "editor/record_access.h"

#include <algorithm>
#include <cerrno>

#include "console/text.h"
#include "editor/record_screen.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw::editor {
namespace {

// Whole records in the database; the caller holds its lock.
int64_t RecordsHeld(const std::string& database) {
  const std::optional<int64_t> size = FileSize(database);
  if (!size) ThrowIoError("open", ResolveDosName(database), ENOENT);
  return *size / static_cast<int64_t>(kVisitorRecordSize);
}

// The record at `index`, or nothing when the database holds fewer.
std::optional<VisitorRecord> ReadAt(EditorRun& run, int64_t index) {
  HeldLock lock = LockFile(run.database, run.clock);
  if (index >= RecordsHeld(run.database)) return std::nullopt;
  return DecodeVisitorRecord(ReadRecord(run.database, index, kVisitorRecordSize));
}

}  // namespace

int64_t CountRecords(EditorRun& run) {
  if (!FileThere(run.database)) return 1;
  HeldLock lock = LockFile(run.database, run.clock);
  return RecordsHeld(run.database);
}

void LoadCurrent(EditorRun& run) {
  std::optional<VisitorRecord> record = ReadAt(run, run.CurrentIndex);
  if (!record && run.CurrentIndex != 0) {
    run.CurrentIndex = 0;
    record = ReadAt(run, 0);
  }
  if (!record) throw DatabaseHoldsNoRecord{};
  run.record = std::move(*record);
  run.loaded_as = run.record.RealName;
}

SearchBatch ReadSearchBatch(EditorRun& run, int64_t first) {
  SearchBatch batch;
  batch.first = first;
  HeldLock lock = LockFile(run.database, run.clock);
  const int64_t taken_ms = run.clock.MonotonicMs();
  batch.records_held = RecordsHeld(run.database);
  const int64_t last = std::min(batch.records_held, first + kSearchBatchRecords);
  batch.bytes.reserve(static_cast<size_t>(std::max<int64_t>(last - first, 0)) * kVisitorRecordSize);
  for (int64_t next = first; next < last;) {
    const std::string piece = ReadRecords(run.database, next,
                                          std::min(kSearchReadRecords, last - next),
                                          kVisitorRecordSize);
    if (piece.empty()) break;  // the file was cut short meanwhile
    batch.bytes += piece;
    next += static_cast<int64_t>(piece.size() / kVisitorRecordSize);
    if (run.clock.MonotonicMs() - taken_ms >= kSearchBatchMs) break;
  }
  return batch;
}

SaveResult WriteCurrent(EditorRun& run) {
  {
    HeldLock lock = LockFile(run.database, run.clock);
    if (!FileThere(run.database) || run.CurrentIndex >= RecordsHeld(run.database) ||
        DecodeVisitorRecord(ReadRecord(run.database, run.CurrentIndex, kVisitorRecordSize))
                .RealName != run.loaded_as)
      return SaveResult::kRecordChanged;
    WriteRecord(lock, run.database, run.CurrentIndex, EncodeVisitorRecord(run.record));
  }
  run.loaded_as = run.record.RealName;
  return SaveResult::kWritten;
}

bool SaveCurrent(EditorRun& run) {
  if (WriteCurrent(run) == SaveResult::kWritten) return true;
  run.dialogs.MessageBox(
      " Record Changed! ",
      "Record " + NumText(static_cast<int32_t>(run.CurrentIndex + 1)) + " no longer holds " +
          StripTilde(run.loaded_as, BacktickCodes::kOn) +
          ": another node has started a new day or rebuilt the database meanwhile.||"
          "Nothing was written. The record is shown as the file holds it now.");
  LoadCurrent(run);
  DrawRecordScreen(run);
  return false;
}

}  // namespace kw::editor
