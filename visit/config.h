// The visit's reading of KELWICK4.DAT (the file itself: gamefiles/config_file.h):
// read at every visit, checked against the directories the module really runs
// from, and rewritten once when anything had to be repaired.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "gamefiles/config_file.h"
#include "platform/clock.h"

namespace kw {

enum class ConfigRead { kRead, kMissing };

// Reads `igm_dir` + KELWICK4.DAT into `config`, repairs the visit count and
// the two directories (notices on the console), rewrites the file once and
// shows one MORE prompt when anything was repaired, and sets HomeBoardMode.
// A missing file: the notice, a 2-second pause and kMissing (the caller ends
// the visit).
ConfigRead ReadConfig(ModuleConfig& config, const std::string& igm_dir, const std::string& lord_dir,
                      Console& console, Clock& clock);

}  // namespace kw
