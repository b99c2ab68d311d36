#include "visit/config.h"

#include <optional>

#include "console/text.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace kw {

namespace {

void MissingFileNotice(Console& console, const std::string& name) {
  console.BlankLines(1);
  console.WriteColorLine("  `0Kelwick's House:  `!Read_Config Error: ");
  console.BlankLines(1);
  console.WriteColorLine("  `%The IGM was unable to find the `0KELWICK4.DAT `%IGM config file!");
  console.BlankLines(1);
  console.WriteColorLine("    `!Searched for:  `$" + name);
  console.BlankLines(1);
  console.WriteColorLine("    `%Please notify your sysop that the IGM needs to be re-installed.");
  console.BlankLines(1);
  console.WriteColorLine("  `$Returning you to `@LORD's `$Other Places Menu now.");
  console.BlankLines(1);
  console.Pause(2000);
}

// A stored directory that is not the running one, ignoring case (so a path
// without its trailing separator, or named another way, counts as wrong).
bool RepairPath(Console& console, std::string& stored, const std::string& running,
                const char* what) {
  if (UpperAscii(stored) == UpperAscii(running)) return false;
  console.BlankLines(1);
  console.WriteColorLine(std::string("  `@ERROR:  `!Invalid ") + what +
                         " Directory Path detected in `0KELWICK4.DAT.");
  console.WriteColorLine(std::string("  `!") + what + " Path reset to:  `$" + running);
  console.WriteColorLine(std::string("  `!IGM Config File rewritten to use corrected ") + what +
                         " Path.");
  console.BlankLines(1);
  stored = running;
  return true;
}

}  // namespace

ConfigRead ReadConfig(ModuleConfig& config, const std::string& igm_dir, const std::string& lord_dir,
                      Console& console, Clock& clock) {
  std::string name = ResolveDosName(igm_dir + kConfigFileName);
  std::optional<StoredConfig> stored = ReadConfigFile(name, clock);
  if (!stored) {
    MissingFileNotice(console, name);
    return ConfigRead::kMissing;
  }
  config = stored->config;

  bool needs_rewrite = false;
  int32_t visits = stored->visits;
  if (visits < 0) {
    visits = 3;
    needs_rewrite = true;
  } else if (visits > kMostVisitsPerDay) {
    visits = kMostVisitsPerDay;
    needs_rewrite = true;
  }
  config.MaxVisitsPerDay = static_cast<uint8_t>(visits);
  needs_rewrite |= RepairPath(console, config.IgmPath, igm_dir, "IGM");
  needs_rewrite |= RepairPath(console, config.LordPath, lord_dir, "LORD");
  if (needs_rewrite) {
    WriteConfig(config, igm_dir, clock);
    console.MorePrompt();
  }
  config.HomeBoardMode = IsHomeBoard(config.BbsName);
  return ConfigRead::kRead;
}

}  // namespace kw
