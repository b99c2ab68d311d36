// The module's configuration file KELWICK4.DAT: six lines (host directory,
// module directory, sysop's name, sysop's name in the game, board name, visits
// per day), read at every visit, checked against the directories the module
// really runs from, and rewritten once when anything had to be repaired.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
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

enum class ConfigRead { kRead, kMissing };

// Reads `igm_dir` + KELWICK4.DAT into `config`, repairs the visit count and
// the two directories (notices on the console), rewrites the file once and
// shows one MORE prompt when anything was repaired, and sets HomeBoardMode.
// A missing file: the notice, a 2-second pause and kMissing (the caller ends
// the visit).
ConfigRead ReadConfig(ModuleConfig& config, const std::string& igm_dir, const std::string& lord_dir,
                      Console& console, Clock& clock);

// Writes the six lines (a visit count above 5 is written as 5) through a
// temporary file, under the file's lock.
void WriteConfig(ModuleConfig& config, const std::string& igm_dir, Clock& clock);

}  // namespace kw
