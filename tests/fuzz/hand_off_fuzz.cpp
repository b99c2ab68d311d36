// The hand-off file INFO.<node> the game writes for the module, read beside
// a PLAYER.DAT of three records; a file read whole is written back and read
// again to the same values.
#include <algorithm>

#include "door/door_info.h"
#include "fuzz_support.h"
#include "host_files.h"
#include "module/hand_off.h"
#include "platform/files.h"

namespace {

using kw::DoorInfo;
using kw::HostState;

constexpr int kNode = 1;

std::optional<std::string> Read(HostState& host, DoorInfo& info, kw::Clock& clock) {
  host.LordDir = kw::fuzz::ScratchDirectory();
  return kw::ReadHandOffInto(host, info, kNode, clock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  kw::fuzz::WriteScratchFile("PLAYER.DAT", kw::fuzz::PlayerFileBytes());
  kw::fuzz::WriteScratchFile("INFO." + std::to_string(kNode), kw::fuzz::AsText(data, size));
  kw::fuzz::FuzzClock clock;

  HostState host;
  DoorInfo info;
  const std::optional<std::string> failure = Read(host, info, clock);
  if (failure) {
    // Nothing was taken in, and the message quotes the file only in
    // printable characters.
    FUZZ_CHECK(!host.HostRecordLoaded && !host.HandOffRead);
    FUZZ_CHECK(std::all_of(failure->begin(), failure->end(),
                           [](char c) { return c >= ' ' && c <= '~'; }));
    return 0;
  }
  FUZZ_CHECK(host.HostRecordLoaded && host.HandOffRead);
  FUZZ_CHECK(host.PlayerRecordNumber >= 0 && host.PlayerRecordNumber < kw::fuzz::kPlayerRecords);
  FUZZ_CHECK(host.record.Name == "Player " + std::to_string(host.PlayerRecordNumber));
  FUZZ_CHECK(info.CallerName.size() <= kw::door_capacity::kCallerName);
  FUZZ_CHECK(info.FirstName.size() <= kw::door_capacity::kFirstName);
  FUZZ_CHECK(info.LastName.size() <= kw::door_capacity::kLastName);

  // The text written back: fourteen lines, each ended by CR LF.
  const std::string text = kw::HandOffText(host, info.StartMinutes);
  FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') == kw::kHandOffLines);
  FUZZ_CHECK(std::count(text.begin(), text.end(), '\r') == kw::kHandOffLines);
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
    FUZZ_CHECK(at + 1 < text.size() && text[at + 1] == '\n');

  // Written back with no time spent, it reads as it was.
  const int16_t granted = info.GrantedMinutes;
  kw::RewriteHandOff(host, info, info.StartMinutes);
  HostState again;
  DoorInfo info_again;
  FUZZ_CHECK(!Read(again, info_again, clock));
  FUZZ_CHECK(again.PlayerRecordNumber == host.PlayerRecordNumber);
  FUZZ_CHECK(info_again.GrantedMinutes == granted);
  FUZZ_CHECK(again.Rip == host.Rip && again.Fairy == host.Fairy);
  FUZZ_CHECK(again.CleanMode == host.CleanMode);
  FUZZ_CHECK(again.lines == host.lines);
  FUZZ_CHECK(info_again.CallerName == info.CallerName);
  FUZZ_CHECK(info_again.ComPort == info.ComPort && info_again.CallerBaud == info.CallerBaud &&
             info_again.PortBaud == info.PortBaud);
  return 0;
}
