// KELWICK4.DAT as a visit reads it: the six settings taken in, the visit
// limit and the two directories repaired and written back once, after which
// the file reads the same and needs no more repair.
#include "console/console.h"
#include "console/text.h"
#include "fuzz_support.h"
#include "gamefiles/config_file.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "ui/local_device.h"
#include "visit/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  const std::string& igm_dir = kw::fuzz::ScratchDirectory();
  const std::string lord_dir = igm_dir + "lord/";
  const std::string path =
      kw::fuzz::WriteScratchFile(kw::kConfigFileName, kw::fuzz::AsText(data, size));
  kw::fuzz::FuzzClock clock;

  kw::LocalScreen screen;
  kw::LocalDevice device(screen, nullptr, clock);
  kw::Console console(device);
  kw::ModuleConfig config;
  FUZZ_CHECK(kw::ReadConfig(config, igm_dir, lord_dir, console, clock) == kw::ConfigRead::kRead);
  // A directory stored in another case names the same one and stays.
  FUZZ_CHECK(kw::UpperAscii(config.IgmPath) == kw::UpperAscii(igm_dir));
  FUZZ_CHECK(kw::UpperAscii(config.LordPath) == kw::UpperAscii(lord_dir));
  FUZZ_CHECK(config.MaxVisitsPerDay <= kw::kMostVisitsPerDay);
  FUZZ_CHECK(config.SysopName.size() <= 50 && config.SysopLordName.size() <= 20 &&
             config.BbsName.size() <= 50);
  FUZZ_CHECK(config.HomeBoardMode == kw::IsHomeBoard(config.BbsName));

  const std::optional<std::string> repaired = kw::ReadWholeFile(path);
  kw::ModuleConfig again;
  FUZZ_CHECK(kw::ReadConfig(again, igm_dir, lord_dir, console, clock) == kw::ConfigRead::kRead);
  FUZZ_CHECK(kw::ReadWholeFile(path) == repaired);
  FUZZ_CHECK(again.MaxVisitsPerDay == config.MaxVisitsPerDay);
  FUZZ_CHECK(again.SysopName == config.SysopName && again.SysopLordName == config.SysopLordName);
  FUZZ_CHECK(again.BbsName == config.BbsName && again.HomeBoardMode == config.HomeBoardMode);
  return 0;
}
