// The status line's settings file (igm.dat or sysop.dat).
#include "door/start.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<std::string> contents{std::string(kw::fuzz::AsText(data, size))};
  for (kw::StatusSettingsFile file : {kw::StatusSettingsFile::kIgm, kw::StatusSettingsFile::kSysop}) {
    kw::DoorInfo info;
    kw::ReadStatusSettings(contents, file, info);
    FUZZ_CHECK(info.StatusStyle <= 3);
    FUZZ_CHECK(info.StatusFore <= 15 && info.StatusBack <= 7);
    kw::ApplyDefaults(info);
    FUZZ_CHECK(info.StatusFore >= 1 && info.StatusFore <= 15);
    FUZZ_CHECK(info.StatusBack >= 1 && info.StatusBack <= 7);
  }
  return 0;
}
