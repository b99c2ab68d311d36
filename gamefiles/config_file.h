// KELWICK4.DAT, the module's six settings, as INSTALL and CONFIG write them
// and every visit reads them: six lines ended by CR LF (host directory,
// module directory, sysop's name, sysop's name in the game, board name,
// visits per day), read and written under the file's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "visitors/data_files.h"

namespace kw {

struct ModuleConfig {
  std::string LordPath;       // kept whole (100 on DOS)
  std::string IgmPath;        // kept whole (100 on DOS)
  std::string SysopName;      // 50
  std::string SysopLordName;  // 20
  std::string BbsName;        // 50
  uint8_t MaxVisitsPerDay = 0;
  // The maker's own board: set when the board name is "CASTLE DUNMERE" in any
  // case.
  bool HomeBoardMode = false;
};

inline constexpr uint8_t kMostVisitsPerDay = 5;

bool IsHomeBoard(const std::string& bbs_name);

// The file as read: the five texts, each cut to its capacity (missing lines
// empty), and the sixth line read as a number, unchecked.
struct StoredConfig {
  ModuleConfig config;  // MaxVisitsPerDay: the number kept within 0..5
  int32_t visits = 0;
};

// Reads the file under its lock; nullopt when there is none. A file that is
// there but cannot be read throws FatalIoError.
std::optional<StoredConfig> ReadConfigFile(const std::string& name, Clock& clock);
// The settings in the file's text, as ReadConfigFile reads them.
StoredConfig DecodeConfig(std::string_view text);

// Writes the six lines (a visit count above 5 is written as 5) to `igm_dir` +
// KELWICK4.DAT through a temporary file, under the file's lock.
void WriteConfig(ModuleConfig& config, const std::string& igm_dir, Clock& clock);

}  // namespace kw
