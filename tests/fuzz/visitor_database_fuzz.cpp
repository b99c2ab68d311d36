// KELWPLAY.DAT of any length, today's by its KELWTIME.DAT: every record
// decoded and encoded back to its bytes and listed in the usage report, then
// by the input's length a new visitor entering and saving, the first
// record's own doing so, or the file's first six bytes read as the date.
#include "fuzz_support.h"
#include "gamefiles/usage_report.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "visitors/data_files.h"
#include "visitors/database.h"
#include "visitors/visitor_record.h"

namespace {

using kw::kVisitorRecordSize;
using kw::VisitorFiles;
using kw::VisitorState;

// Enters the visitor and saves the record again; the number the visitor got.
int64_t Visit(kw::Clock& clock, const VisitorFiles& files, const kw::VisitorIdentity& visitor) {
  VisitorState state;
  (void)kw::EnterVisitor(clock, files, visitor, state);
  FUZZ_CHECK(state.database_exists && state.record.VisitsToday >= 1);
  FUZZ_CHECK(state.record.RealName == visitor.RealName.substr(0, kw::kRealNameCapacity));
  const int64_t number = state.record_number;
  state.record.GoldCoins = state.record.GoldCoins == 1 ? 2 : 1;
  FUZZ_CHECK(kw::SaveVisitorRecord(clock, files, visitor, state).empty());
  FUZZ_CHECK(state.record_number == number);
  const std::vector<kw::VisitorRecord> records = kw::ReadAllVisitorRecords(clock, files.database);
  FUZZ_CHECK(number >= 0 && static_cast<size_t>(number) < records.size());
  FUZZ_CHECK(records[static_cast<size_t>(number)].GoldCoins == state.record.GoldCoins);
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  kw::fuzz::FuzzClock clock;
  const VisitorFiles files = kw::VisitorFilesIn(kw::fuzz::ScratchDirectory());

  const std::vector<kw::VisitorRecord> records = kw::DecodeVisitorRecords(bytes);
  FUZZ_CHECK(records.size() == size / kVisitorRecordSize);
  for (size_t number = 0; number < records.size(); ++number) {
    const kw::VisitorRecord& record = records[number];
    FUZZ_CHECK(record.RealName.size() <= kw::kRealNameCapacity);
    FUZZ_CHECK(record.LordName.size() <= kw::kLordNameCapacity);
    FUZZ_CHECK(kw::EncodeVisitorRecord(record) ==
               bytes.substr(number * kVisitorRecordSize, kVisitorRecordSize) ||
               record.raw[0] > kw::kRealNameCapacity || record.raw[51] > kw::kLordNameCapacity);
  }

  // The usage report lists whatever the records hold.
  FUZZ_CHECK(!kw::UsageReportText(records, clock.Now()).empty());

  // One of three visits to the file, by the input's length.
  kw::fuzz::WriteScratchFile(kw::kVisitorDatabaseName, bytes);
  const kw::DatabaseDate today = kw::TodayOf(clock.Now());
  if (size % 3 == 0 || (size % 3 == 1 && records.empty())) {
    // A stranger gets the record after the last whole one, unless a record
    // of the file holds his name already.
    kw::fuzz::WriteScratchFile(kw::kDayStampName, kw::EncodeDatabaseDate(today));
    const std::string stranger = "Someone New To The House";
    int64_t expected = 0;
    while (static_cast<size_t>(expected) < records.size() &&
           records[static_cast<size_t>(expected)].RealName != stranger)
      ++expected;
    FUZZ_CHECK(Visit(clock, files, {stranger, "Stranger", 300}) == expected);
  } else if (size % 3 == 1) {
    // The first record's own player finds it again, however odd its other
    // bytes.
    kw::fuzz::WriteScratchFile(kw::kDayStampName, kw::EncodeDatabaseDate(today));
    FUZZ_CHECK(Visit(clock, files, {records[0].RealName, "Returning", 1}) == 0);
  } else {
    // A date file of the first bytes: kept only when it is today or
    // tomorrow; any other starts a new day.
    kw::fuzz::WriteScratchFile(kw::kDayStampName, bytes.substr(0, kw::kDatabaseDateSize));
    VisitorState state;
    kw::HeldLock lock = kw::LockFile(files.database, clock);
    kw::DayCheck(clock, files, state, lock);
    kw::DatabaseDate tomorrow = today;
    ++tomorrow.day;
    FUZZ_CHECK(state.database_date == today || state.database_date == tomorrow);
    if (state.database_date == today && size >= kw::kDatabaseDateSize &&
        kw::DecodeDatabaseDate(bytes) != today)
      FUZZ_CHECK(kw::FileSize(files.database) == 0);
  }
  return 0;
}
