// PLAYER.DAT of any length: every record read (and the one past the end
// refused), decoded and encoded back to its very bytes, the spouse looked up
// by the number the record holds, and a changed record saved in place.
#include "fuzz_support.h"
#include "host/host_record.h"
#include "platform/files.h"

namespace {

using kw::HostState;
using kw::kHostRecordSize;

// Records read per input; the rest of a long file reads the same way.
constexpr int64_t kMostRecordsRead = 4;

HostState HostFor(const std::string& player_file, int64_t record_number) {
  HostState host;
  host.LordDir = kw::fuzz::ScratchDirectory();
  host.PlayerFile = player_file;
  host.PlayerRecordNumber = record_number;
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  const std::string path = kw::fuzz::WriteScratchFile("PLAYER.DAT", bytes);
  kw::fuzz::FuzzClock clock;
  const int64_t records = static_cast<int64_t>(size / kHostRecordSize);

  for (int64_t number = 0; number < std::min(records, kMostRecordsRead); ++number) {
    HostState host = HostFor(path, number);
    kw::LoadHostRecord(host, clock);
    const kw::HostPlayerRecord& record = host.record;
    FUZZ_CHECK(bytes.substr(static_cast<size_t>(number) * kHostRecordSize, kHostRecordSize) ==
               std::string_view(reinterpret_cast<const char*>(record.raw.data()), kHostRecordSize));
    FUZZ_CHECK(kw::EncodeHostRecord(record) == record.raw);
    FUZZ_CHECK(record.Name.size() <= 20 && record.RealName.size() <= 50);
    FUZZ_CHECK(record.WeaponName.size() <= 20 && record.ArmourName.size() <= 20);
    kw::FindSpouse(host, clock);
    if (record.MarriedTo >= 0 && record.MarriedTo < records)
      FUZZ_CHECK(host.SpouseName == host.spouse.Name);
    else
      FUZZ_CHECK(host.SpouseName == kw::kBlank);
  }

  // The record past the end is no record: reading it ends the run.
  HostState past = HostFor(path, records);
  bool refused = false;
  try {
    kw::LoadHostRecord(past, clock);
  } catch (const kw::FatalIoError&) {
    refused = true;
  }
  FUZZ_CHECK(refused && !past.HostRecordLoaded);

  if (records > 0) {
    // A changed record goes back in place: the file keeps its size and every
    // other byte.
    const int64_t number = records - 1;
    HostState host = HostFor(path, number);
    kw::LoadHostRecord(host, clock);
    host.record.Gold = host.record.Gold == 1 ? 2 : 1;
    host.record.Name = "Changed";
    kw::SaveHostRecord(host, clock);
    const std::optional<std::string> after = kw::ReadWholeFile(path);
    FUZZ_CHECK(after && after->size() == size);
    const size_t at = static_cast<size_t>(number) * kHostRecordSize;
    FUZZ_CHECK(after->substr(0, at) == bytes.substr(0, at));
    FUZZ_CHECK(after->substr(at + kHostRecordSize) == bytes.substr(at + kHostRecordSize));
    HostState reread = HostFor(path, number);
    kw::LoadHostRecord(reread, clock);
    FUZZ_CHECK(reread.record.Gold == host.record.Gold && reread.record.Name == "Changed");
    FUZZ_CHECK(reread.record.OnNow == 1);
  }
  return 0;
}
