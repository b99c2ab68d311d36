// Every drop file layout read from the same bytes, after a node
// configuration that left the names blank.
#include "door/dropfiles.h"
#include "door/start.h"
#include "door_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  for (std::string_view bbs_type :
       {"DOORSYS", "DOOR32", "DORINFO", "WWIV", "TRIBBS", "SPITFIRE", "PCBOARD12", "PCBOARD14"}) {
    const kw::DropFileType* type = kw::FindDropFileType(bbs_type);
    FUZZ_CHECK(type != nullptr);
    kw::DoorInfo info;
    if (kw::ParseDropFile(type->kind, bytes, info) == kw::ReadResult::kReadError) continue;
    kw::fuzz::CheckDoorTexts(info);
    FUZZ_CHECK(info.StartMinutes <= 32767 && info.GrantedMinutes >= 0);
    FUZZ_CHECK(info.CallerBaud >= 0 && info.PortBaud >= 0 && info.ComPort >= 0);
    kw::ApplyDefaults(info);
    kw::fuzz::CheckDoorTexts(info);
    FUZZ_CHECK(info.StartMinutes <= 180);
  }
  return 0;
}
